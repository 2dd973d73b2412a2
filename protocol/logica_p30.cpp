#include "protocol/logica_p30.h"

#include "protocol/ProtocoloP30.h"

uint8_t& aviso_display_reposo() {
  static uint8_t aviso = 0;
  return aviso;
}

uint8_t& modo_desatendido() {
  static uint8_t desatendido = 0;
  return desatendido;
}

bool CProtocoloP30::GestionarPeticionLogicas(uint8_t, CIdentificadorAjustes&, int, int32_t*) {
  return false;
}

bool CProtocoloP30::LeeLogica(uint8_t, CDatoAjuste*, const DEF_AJUSTE&) {
  return false;
}

bool CProtocoloP30::EnviaLogicas(uint8_t, CDatoAjuste*, const DEF_AJUSTE&) {
  return false;
}
