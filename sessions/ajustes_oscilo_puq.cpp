/*
 * Supplies oscillography scaling with settings from a device's model. InstalaAjustesOsciloPUQ
 * registers a function with the protocol class; for a device, that function builds an
 * AjustesEquipoPUQ, which looks settings up by acronym in the REMOTO copy and can request them
 * through the device's session.
 */
#include "sessions/ajustes_oscilo_puq.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/valores_ajuste.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/peticiones_equipo.h"

namespace {

int32_t TablaActiva(const LOGICAL_DEVICE* p_LD) {
  const NODO_ACCION* acc = p_LD->p_acc_tabla_activa;
  if (acc == nullptr || acc->inf_adic.p_adic_ATablaActiva == nullptr) return 0;
  // The table number is the one the relay echoed. A number outside 0 to n_tablas - 1 falls back to
  // table 0: with 3 tables, an echo of 3 gives 0.
  const int32_t t = acc->inf_adic.p_adic_ATablaActiva->eco_rele;
  return t >= 0 && t < p_LD->n_tablas ? t : 0;
}

// Conversions run on the user-interface thread, one at a time: one object
// pointed at the device asked for does.
AjustesOsciloPUQ* AjustesDelEquipo(LOGICAL_DEVICE* p_LD) {
  static std::unique_ptr<AjustesEquipoPUQ> ajustes;
  if (p_LD == nullptr) return nullptr;
  // Replaces and destroys the previous object, so a pointer from an earlier call must not be kept.
  ajustes = std::make_unique<AjustesEquipoPUQ>(p_LD);
  return ajustes.get();
}

}  // namespace

std::string AjustesEquipoPUQ::Matricula() const {
  return std::string(p_LD_->matricula_equipo, strnlen(p_LD_->matricula_equipo, sizeof p_LD_->matricula_equipo));
}

bool AjustesEquipoPUQ::ValorAjuste(const char* acronimo, float* valor) {
  NODO_AJUSTE* a = BuscaAjustePorAcronimo(acronimo, p_LD_->p_grp_ajs);
  if (a == nullptr || valor == nullptr) return false;
  const int32_t t = a->tiene_tablas ? TablaActiva(p_LD_) : 0;
  *valor = 0.0f;
  // Bit t tells whether table t has a relay value: a mask of 5 (binary 101) has tables 0 and 2, so
  // table 1 reads 0 and still returns true.
  if ((a->bits_valor_rele >> t & 1u) == 0) return true;
  const auto* p = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, REMOTO));
  if (p == nullptr) return true;
  if (a->tipo_aj == DFLOAT || a->tipo_aj == DFACTOR_DE_FLOAT) {
    *valor = LeeRealAjuste(p);
    return true;
  }
  // One byte is read unsigned, two and four signed: FFH gives 255 but FFFFH gives -1. memcpy
  // avoids an unaligned read.
  switch (DameTamElementoAjuste(a)) {
    case 1:
      *valor = static_cast<float>(p[0]);
      break;
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      *valor = static_cast<float>(v);
      break;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, p, 4);
      *valor = static_cast<float>(v);
      break;
    }
    default:
      break;
  }
  return true;
}

bool AjustesEquipoPUQ::PideAjustes() {
  return PedirAjustes(p_LD_, p_LD_->p_ses, false, -1);
}

void InstalaAjustesOsciloPUQ() {
  CProtocoloP30::FijaFuenteAjustesOsciloPUQ(AjustesDelEquipo);
}
