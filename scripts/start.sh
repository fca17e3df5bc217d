#!/usr/bin/env bash
# Starts the provider simulator (when built) and the terminal from a build folder.
# QUELBO_SIM_PORT moves the simulator off 7709; the installation's quotes servers are then
# pointed at that port, so the terminal connects to the simulator it started.
set -euo pipefail
BUILD=$1; shift
BIN="$BUILD/bin"
export QUELBO_HOME=${QUELBO_HOME:-$PWD/$BUILD/home}
SIM_PORT=${QUELBO_SIM_PORT:-7709}
# The simulator's web provider of info pages (the info path files name it): 7790, or 1000
# above a moved simulator's port.
if [ -n "${QUELBO_SIM_PORT:-}" ] && [[ "$QUELBO_SIM_PORT" =~ ^[0-9]+$ ]] && [ "$QUELBO_SIM_PORT" -le 64535 ]; then
  HTTP_PORT=${QUELBO_SIM_HTTP_PORT:-$((QUELBO_SIM_PORT + 1000))}
else
  HTTP_PORT=${QUELBO_SIM_HTTP_PORT:-7790}
fi

# One byte as the settings files write binary values: two letters, 'A' + the remainder and
# 'A' + the quotient of the signed byte by 16 (C division, so a negative byte gives letters
# below 'A').
letter_pair() {
  local b=$1
  [ "$b" -ge 128 ] && b=$((b - 256))
  printf "\\$(printf %o $((65 + b % 16)))\\$(printf %o $((65 + b / 16)))"
}

# The port of every quotes server record on this machine (key beginning with 行情) and of every
# record of the local simulator of any kind (key holding 本机模拟) of Setting/Communication.ini
# (830 bytes written as 1660 letters, address "127.0.0.1" at byte 358): the 16-bit word at
# byte 338 of the record. Servers elsewhere keep their ports.
point_quotes_servers_at() {
  local file="$QUELBO_HOME/Setting/Communication.ini" port=$1
  [ -f "$file" ] || return 0
  if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "start.sh: QUELBO_SIM_PORT must be a port number (1-65535), not '$port'" >&2
    exit 2
  fi
  local code
  code="$(letter_pair $((port & 255)))$(letter_pair $((port >> 8)))"
  local loopback=BDCDHDOCADOCADOCBDAA  # "127.0.0.1" and its terminating zero
  LC_ALL=C sed -i -E \
    "s/^((\xD0\xD0\xC7\xE9[^=]*|[^=]*\xB1\xBE\xBB\xFA\xC4\xA3\xC4\xE2[^=]*)=.{676}).{4}(.{36}${loopback}.{924}\r?)$/\1${code}\3/" \
    "$file"
}

# The web addresses of the local web provider in the info path files, the info tree and the
# browser's home address follow its port.
point_info_pages_at() {
  local port=$1 file
  if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "start.sh: QUELBO_SIM_HTTP_PORT must be a port number (1-65535), not '$port'" >&2
    exit 2
  fi
  for file in "$QUELBO_HOME/Setting/infopath.ini" "$QUELBO_HOME/Setting/userdefinfo.ini" \
      "$QUELBO_HOME/Setting/ZindleStar.ini" "$QUELBO_HOME/Setting/InfoTree.ini"; do
    [ -f "$file" ] && LC_ALL=C sed -i -E "s#http://127\.0\.0\.1:[0-9]+/#http://127.0.0.1:${port}/#g" "$file"
  done
  return 0
}

sim_pid=""
if [ -x "$BIN/quelbo-sim" ]; then
  point_quotes_servers_at "$SIM_PORT"
  point_info_pages_at "$HTTP_PORT"
  # The simulator keeps its market's history in a store of its own: pointed at the terminal's
  # installation it would rewrite the market files the terminal is using.
  SIM_STORE=${QUELBO_SIM_STORE:-$(cd "$BUILD" && pwd)/sim-store}
  mkdir -p "$SIM_STORE"
  if [ -d "$QUELBO_HOME" ] && [ "$(cd "$SIM_STORE" && pwd -P)" = "$(cd "$QUELBO_HOME" && pwd -P)" ]; then
    echo "start.sh: QUELBO_SIM_STORE must not be the installation folder QUELBO_HOME ($QUELBO_HOME)" >&2
    exit 2
  fi
  # Every connection asks for its own market group at login, so the report tabs of every
  # market group are live without pushed market packets.
  # The service table of the info service and other text tables come from their fixtures.
  # QUELBO_SIM_OPTIONS adds options of the simulator's modules, words split at blanks (such
  # as "--comment-interval 15000": the market commentary every 15 s instead of every minute).
  read -r -a sim_options <<< "${QUELBO_SIM_OPTIONS:-}"
  "$BIN/quelbo-sim" --port "$SIM_PORT" --http-port "$HTTP_PORT" \
    --text-table-dir "$(dirname "$0")/../sim/tables" --store-dir "$SIM_STORE" "${sim_options[@]}" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
fi
"$BIN/quelbo" "$@"
