#include "protocol/ProtocoloP30.h"

bool CProtocoloP30::ExtraeAjuste(CNJAJS&, const DEF_AJUSTE&, CDatoAjuste*) {
  return false;
}

bool CProtocoloP30::ColocaAjuste(CNJAJS&, const DEF_AJUSTE&, CDatoAjuste*) {
  return false;
}
