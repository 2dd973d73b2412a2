#include "comms/SocketSeguro.h"

#include "core/TraceMaker.h"

bool SocketSeguro(DatosCom* /*datos*/) {
  TrazaPrintf("SocketSeguro(): TLS no disponible");
  return false;
}
