// Umbrella of the layer's sockets: the sockets interface, CAsyncSocket and CSocket.
#pragma once

#include "platform/net/WinSock.h"
#include "platform/net/AsyncSocket.h"
#include "platform/net/Socket.h"
