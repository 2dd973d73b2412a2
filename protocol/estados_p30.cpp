#include "protocol/ProtocoloP30.h"

bool CProtocoloP30::PideEstados(uint8_t, CIdentificadorAjustes&, int) {
  return false;
}

bool CProtocoloP30::PideValoresAjustes(uint8_t, CIdentificadorAjustes&, std::vector<uint8_t>*, int*) {
  return false;
}
