/*
 * Checks a request for device records and turns it into what the protocol sends: a selection code
 * and two time tags. PreparaPeticionRegs goes from link and profile to the named entry and then to
 * the selection, and stops at the first failure. Its outputs may be used only when it returns
 * true.
 */
#include "protocol/peticion_regs.h"

#include <cstring>

#include "comms/ErrorP30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/dato_ajuste.h"
#include "protocol/def_ajuste.h"

namespace {

// A local date in its device form (CP56Time2a); zeros when it cannot be
// converted.
void FechaRemota(const FECHA_HORA& local, uint8_t remota[TAM_CP56TIME2A]) {
  std::memset(remota, 0, TAM_CP56TIME2A);
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_HORA;
  info.IDTipoDatoRemoto = ID_CP56TIME2A;
  info.tamanioajusteLocal = static_cast<int32_t>(sizeof(FECHA_HORA));
  info.tamanioajusteRemoto = TAM_CP56TIME2A;
  // The conversion works on a copy, so the caller's const date is never handed out as writable.
  FECHA_HORA copia = local;
  CDatoAjuste origen;
  origen.Apunta(reinterpret_cast<uint8_t*>(&copia), static_cast<int32_t>(sizeof copia), ID_HORA);
  origen.valido = 1;
  CDatoAjuste destino;
  if (ConvertirLocal2Remoto(&origen, &destino, info) && destino.datos != nullptr &&
      destino.tamanio >= TAM_CP56TIME2A) {
    std::memcpy(remota, destino.datos, TAM_CP56TIME2A);
  }
}

}  // namespace

bool SeleccionPeticionRegs(const PETICION_REGS& peticion, uint8_t* codigo, uint8_t desde[TAM_CP56TIME2A],
                           uint8_t hasta[TAM_CP56TIME2A]) {
  std::memset(desde, 0, TAM_CP56TIME2A);
  std::memset(hasta, 0, TAM_CP56TIME2A);
  // Only the low four bits choose, so 0x13 counts as mode 3.
  switch (peticion.modo & 0x0F) {
    case 0: *codigo = SELECCION_TODOS; return true;
    // Shares its code with mode 0; only the dates, zeros there, tell a range from a request for
    // everything.
    case 3:
      *codigo = SELECCION_TODOS;
      FechaRemota(peticion.desde, desde);
      FechaRemota(peticion.hasta, hasta);
      return true;
    case 8: *codigo = SELECCION_PENDIENTES; return true;
    case 9: *codigo = SELECCION_PRIMERO_PENDIENTE; return true;
    case 10: *codigo = SELECCION_ULTIMO_PENDIENTE; return true;
    // codigo is left unwritten here, while both tags are already zeros.
    default: return false;
  }
}

bool EsFormaRegistro(int32_t tipo) {
  return tipo == claves_p30::TPFICHEROCP30 || tipo == claves_p30::TPFICHEROCP127 ||
         tipo == claves_p30::TPFICHEROPRO;
}

bool PreparaPeticionRegs(const CProtocoloP30& p, const char* nombre, const PETICION_REGS& peticion,
                         int codigo_incompatible, int linea, DEF_AJUSTE* info, uint8_t* codigo,
                         uint8_t desde[TAM_CP56TIME2A], uint8_t hasta[TAM_CP56TIME2A]) {
  if (!CProtocoloP30::CompruebaConexion(p.conexion_abierta(), p.perfil_cargado())) return false;
  // The short circuit matters: TipoAjuste is read only once GetAjusteInfo has succeeded. linea
  // comes from the caller, so the note points to the caller's place.
  if (!p.GetAjusteInfo(nombre, info, __FILE__, linea) || !EsFormaRegistro(info->TipoAjuste)) {
    AnotaErrorP30(ERR_FICHEROCP_NO_ENCONTRADO, linea);
    return false;
  }
  if (!SeleccionPeticionRegs(peticion, codigo, desde, hasta)) {
    AnotaErrorP30(codigo_incompatible, linea);
    return false;
  }
  return true;
}
