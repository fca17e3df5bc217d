// The transport of a connection: owns the socket, asks a proxy for a tunnel when the
// connection has one, sends the login, frames and queues outgoing records (compressing large
// payloads), reassembles incoming records, keeps the link alive and reports every event to
// the owner window as a CommNotify.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commlib/session/CommProxy.h"
#include "commlib/session/RecordDump.h"
#include "commlib/session/Session.h"
#include "commlib/wire/FrameReader.h"
#include "commlib/wire/HttpRequest.h"

class CDataSocket;

class CExSession : public CSession, private CFrameReader::Sink {
 public:
  CExSession(CSession* handle, HWND owner, UINT message, DWORD connectionCode);
  ~CExSession() override;

  // Starts the connect (to the proxy, when one is given); false when the socket could not be
  // made or refused at once.
  bool Connect(const std::string& address, int port, const std::string& user,
               const std::string& password, DWORD flags, const CommProxy* proxy = nullptr);

  void OnConnect(BOOL succeeded) override;
  void OnReceive() override;
  void OnSendData() override;
  void OnConnectionLost() override;
  int SendData(const BYTE* data, int length, DWORD sendFlags) override;
  void SetOption(int value) override;
  BOOL CanCloseNow() override { return m_noticeDepth <= 0; }
  void OnClose() override;
  BOOL IsConnect() override;
  int GetStatus(int what) override { (void)what; return m_state; }

  int Close();
  int QueueSendData(const BYTE* data, int length, DWORD sendFlags);
  // The owner's answer to a notice, or 0 when it is not a window.
  LRESULT NotifyOwner(CommNotify& notice, WPARAM wParam = 0);
  // 1 when the reader may go on, 0 when the connection is being closed.
  int ProcessLoginAnswer(const BYTE* data, size_t length);
  // The connect, the login answer or the proxy's reply did not come in time.
  void OnLoginTimeout();
  // The proxy kind of the connection while it has one, else 0.
  int ProxyKind() const { return m_proxy ? m_proxy->kind : 0; }
  const std::string& Address() const { return m_address; }
  int Port() const { return m_port; }

  DWORD Serial() const { return m_serial; }
  int DumpMode() const { return m_dump.Mode(); }
  // How long the server (or the proxy) may stay silent during the login.
  static constexpr UINT kLoginTimeoutMs = 30000;
  // How long the connect (to the server or the proxy) may take.
  static constexpr UINT kConnectTimeoutMs = 30000;
  // Silence after which the idle call reports a dead link: silence since the last byte
  // received on a keep-alive link, and on any link silence since a record was sent that the
  // server has answered nothing to. A logged-in link without the keep-alive that has been
  // quiet this long with nothing asked is sent the keep-alive record, which the server answers.
  static constexpr DWORD kSilenceLimitMs = 50000;
  // How long writes may stay blocked before the link counts as broken.
  static constexpr DWORD kWouldBlockLimitMs = 20000;
  static constexpr size_t kChunk = 1024;
  static constexpr size_t kReadSize = 102400;

 private:
  void OnRecordStart(size_t length) override;
  void OnRecordBytes() override;
  bool OnRecordComplete(ByteBuffer& record) override;
  void OnLengthRefused(int32_t announced) override;
  // A received record (or tunnel response) has begun and not yet completed.
  bool RecordPending() const { return m_reader.InProgress() || m_tunnel.InResponse(); }

  // Steps of a proxied connection.
  enum ProxyStage { kNoProxyStage, kSocks4Reply, kSocks5Method, kSocks5Auth, kSocks5Connect, kHttpConnectReply };
  void StartProxy();
  void QueueHandshake(const ByteBuffer& bytes);
  void OnProxyBytes(const BYTE* data, size_t length);
  void ProxyGranted(size_t replyLength);
  // The failed notice (code 1: refused; 0: the proxy did not answer) and the close.
  void ProxyRefused(const std::string& text, DWORD code = 1);
  std::string ProxyRefusalText() const;
  void ReadTunnel(const BYTE* data, size_t length);
  void ReadFramed(const BYTE* data, size_t length);
  void DeliverRecord(ByteBuffer& record);
  // The first record after the link (and tunnel) is up: login, identity record, or none.
  void SendFirstRecord();
  void NotifyMonitor(CommNotify& notice);

  int IdleCall();
  void SendLoginPacket();
  void SendIdentityRecord();
  void Fail(DWORD code, const char* text);
  void NotifyData(DWORD kind, DWORD code, size_t total, size_t done, const BYTE* data);
  void SendRawSignal(int n, LPARAM lParam);
  void FatalSendError();
  void TouchKeepAlive();
  // The server has been sent a record since it last sent anything: from then on it owes an
  // answer.
  void AwaitAnswer();
  // The link logged in and frames its records both ways: its peer is the provider's server.
  bool SpeaksTheProtocol() const {
    return !(m_flags & (QEV_FLAG_NO_LOGIN | QEV_FLAG_NO_FRAMING | QEV_FLAG_RAW));
  }
  // An error line (the reporting source line given) about this connection's server.
  void LogServer(int line, const char* what) const;
  void LogSilence(int line, const char* what, int32_t silence) const;
  // The connect (to the server or its proxy) failed: the run-log line, the failed notice
  // and the close.
  void ConnectFailed(int line, const char* why);
  void CheckPendingClose();

  CSession* m_handle;
  DWORD m_serial;
  std::unique_ptr<CDataSocket> m_socket;
  bool m_sending = false;
  CFrameReader m_reader;
  int m_noticeDepth = 0;
  bool m_closePending = false;
  bool m_lost = false;
  int m_state = COMM_STATE_CLOSED;
  bool m_wouldBlock = false;
  DWORD m_wouldBlockSince = 0;
  DWORD m_lastWrite = 0;  // when the queue last moved
  bool m_keepAliveEnabled = false;
  bool m_keepAliveSet = false;
  DWORD m_keepAliveReference = 0;
  bool m_answerOwed = false;
  DWORD m_answerOwedSince = 0;  // when the first record the server has not answered went out
  DWORD m_recordBegun = 0;  // when the record being received began
  bool m_shortAnswerSeen = false;
  bool m_loginTimer = false;
  bool m_answerProgress = false;  // the last read brought bytes of an answer or a reply
  CRecordDump m_dump;
  std::vector<BYTE> m_readBuffer;
  std::unique_ptr<CommProxy> m_proxy;
  ProxyStage m_proxyStage = kNoProxyStage;
  ByteBuffer m_proxyReply;
  CHttpTunnelReader m_tunnel;
};
