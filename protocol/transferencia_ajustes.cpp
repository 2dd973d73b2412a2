#include "protocol/ProtocoloP30.h"

bool CProtocoloP30::LeeAjustes(uint8_t dir, CIdentificadorAjustes& identificador) {
  return PeticionAjustes(dir, identificador, kModoLectura, nullptr);
}

bool CProtocoloP30::EnviaAjustes(uint8_t dir, CIdentificadorAjustes& identificador, const char* texto_estado) {
  return PeticionAjustes(dir, identificador, kModoEnvio, texto_estado);
}

bool CProtocoloP30::PeticionAjustes(uint8_t, CIdentificadorAjustes&, int, const char*) {
  return false;
}

bool CProtocoloP30::TransfiereConjuntoAjustes(uint8_t, uint8_t, CIdentificadorAjustes&, int, int32_t) {
  return false;
}

bool CProtocoloP30::BuscaEstadoBit(int32_t, DEF_AJUSTE*) const {
  return false;
}

void CProtocoloP30::FijaAjusteInfo(int32_t, const char*) {}

int32_t CProtocoloP30::BuscaConjunto(int32_t, bool) const {
  return -1;
}

int32_t CProtocoloP30::BuscaGrupo(int32_t, int32_t) const {
  return -1;
}

bool CProtocoloP30::MarcaAjuste(int32_t, int32_t, int32_t) {
  return false;
}

bool CProtocoloP30::MarcaAjustesPedidos(CIdentificadorAjustes&) {
  return false;
}

bool CProtocoloP30::AnadeGrupoUnidad(CNJAJS*, DEF_AJUSTE&) {
  return false;
}
