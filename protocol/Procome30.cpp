/*
 * Puts plain functions, each taking a session and a device, in front of the CProtocoloP30 object
 * that the device holds in p_protocolo. AbreConexionP30 creates that object and CierraConexionP30
 * deletes it; between the two, the request functions get it through Objeto, refuse when it is
 * null, and otherwise forward their arguments, often with the device's dir. Settings travel as a
 * list: PreparaLista fills it from the caller's parallel arrays, the object works on it, and
 * EntregaLista gives back flags and values. InstalaConexionP30 registers the connection trio and a
 * table of profile functions, so other layers reach this code through pointers.
 */
#include "protocol/Procome30.h"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "comms/CtlClave.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "model/registros_historicos.h"
#include "profiles/gestor_procome.h"
#include "comms/oscilos_cp30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/ordenes_p30.h"
#include "protocol/ficheros_p30.h"
#include "protocol/tablas_p30.h"
#include "protocol/peticion_regs.h"

// After the call p_protocolo is non-null exactly when the opening succeeded, and the rest of the
// functions rely on that: a null pointer is their only test for "not connected". A null device
// gives false.
bool AbreConexionP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, int32_t primera_senial,
                     int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales, const REC_SEN* seniales,
                     int32_t n_mags, const REC_MAG* mags) {
  TRAZA_AMBITO ambito;
  TrazaEntra(&ambito, "AbreConexionP30");
  bool abierta = false;
  if (equipo != nullptr) {
    // Opening again replaces the old connection. It is closed and deleted first, because storing a
    // new object over the pointer would leave the old one without an owner.
    if (equipo->p_protocolo != nullptr) {
      equipo->p_protocolo->CierraConexion();
      delete equipo->p_protocolo;
      equipo->p_protocolo = nullptr;
    }
    // The object is stored in the device before it opens, so code reached from AbreConexion that
    // looks at the device already finds it.
    equipo->p_protocolo = new CProtocoloP30();
    abierta = equipo->p_protocolo->AbreConexion(sesion, equipo, path_perfil, equipo->path_cfp, primera_senial, segundo,
                                                primera_mag, cuarto, n_seniales, seniales, n_mags, mags);
    // A failed opening still goes through CierraConexion before the delete. The reason for the
    // failure can be asked for afterwards, since ObtenUltimoError needs no object.
    if (!abierta) {
      equipo->p_protocolo->CierraConexion();
      delete equipo->p_protocolo;
      equipo->p_protocolo = nullptr;
    }
  }
  // Every path, the null device included, reaches this single exit, so each TrazaEntra is matched
  // by its TrazaSale.
  TrazaSale(&ambito);
  return abierta;
}

// Deletes the object whatever CierraConexion answers, so false can mean either a close that
// reported failure or that there was nothing to close. A second call does nothing and returns
// false.
bool CierraConexionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo) {
  if (equipo == nullptr || equipo->p_protocolo == nullptr) return false;
  // The result is kept before the delete, and the pointer is set to null after it so that later
  // calls are refused instead of reaching a deleted object.
  const bool resultado = equipo->p_protocolo->CierraConexion();
  delete equipo->p_protocolo;
  equipo->p_protocolo = nullptr;
  return resultado;
}

// The error record is read through the class and not through a device's object, so it can be read
// even after a failed opening has deleted that object.
int ObtenUltimoErrorP30(ERROR_P30* error) {
  return CProtocoloP30::ObtenUltimoError(error);
}

// Session and device are ignored: this gives the same record as ObtenUltimoErrorP30, not one kept
// for each device.
int ObtenUltimoErrorEquipoP30(SESION_INT* /*sesion*/, PAR_EQ* /*equipo*/, ERROR_P30* error) {
  return CProtocoloP30::ObtenUltimoError(error);
}

namespace {

// A null device and a device without a connection both give null. A non-null result therefore also
// proves that the device pointer is valid, which is why callers use equipo->dir without testing it
// again.
CProtocoloP30* Objeto(const PAR_EQ* equipo) {
  return equipo != nullptr ? equipo->p_protocolo : nullptr;
}

}  // namespace

namespace {

// The request list of n names; for a send each value points at the caller's
// slot, which stays the caller's. False (reported) for a count the list
// cannot hold.
bool PreparaLista(CIdentificadorAjustes& lista, int32_t n, char* const* nombres, uint8_t* const* valores,
                  const int32_t* tams) {
  if (!lista.Inicializa(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    // A missing name becomes an empty one instead of being skipped, so entry i of the list keeps
    // matching position i of the caller's arrays.
    const char* nombre = nombres != nullptr && nombres[i] != nullptr ? nombres[i] : "";
    // A name longer than the field is cut to kTamNombre - 1 characters and is still terminated.
    std::snprintf(lista.Nombre(i), CIdentificadorAjustes::kTamNombre, "%s", nombre);
    if (valores != nullptr) {
      CDatoAjuste& dato = lista.DatosAjuste[i].Ajuste;
      // A missing or negative size counts as 0: sizes {4, -1} are passed on as 4 and 0.
      dato.Apunta(valores[i], tams != nullptr ? std::max(tams[i], 0) : 0, -1);
      // A value handed over is a value: its flag afterwards tells whether it
      // went out.
      dato.valido = dato.datos != nullptr ? 1 : 0;
    }
  }
  lista.numeroajustes = n;
  return true;
}

// The received flags out and, for a read, each received value into its
// slot: never more than the slot holds (a text read in local form is one
// byte longer than its slot; the byte dropped is its terminator).
void EntregaLista(CIdentificadorAjustes& lista, int32_t n, uint8_t* const* valores, const int32_t* tams,
                  uint8_t* recibidos, bool lectura) {
  for (int32_t i = 0; i < n; ++i) {
    const CDatoAjuste& dato = lista.DatosAjuste[i].Ajuste;
    // The flag goes out before any entry is skipped, so the caller gets one for each of the n
    // entries, in sends as well as in reads.
    if (recibidos != nullptr) recibidos[i] = dato.valido;
    // A value that did not arrive leaves the caller's slot as it was; only its flag tells old
    // content from new.
    if (!lectura || dato.valido == 0) continue;
    if (dato.datos == nullptr) {
      ASERCION_TEXTO(false, "identificador.DatosAjuste[i].Ajuste.datos != NULL");
      continue;
    }
    if (valores == nullptr || valores[i] == nullptr || tams == nullptr) continue;
    // With 9 bytes received and a slot of 8, 8 are copied; with 2 received, 2 are copied and the
    // other 6 keep their content. The test for k > 0 matters because a negative size turned into
    // size_t would become a huge one.
    const int32_t k = std::min(dato.tamanio, tams[i]);
    if (k > 0) std::memcpy(valores[i], dato.datos, static_cast<std::size_t>(k));
  }
}

// Common body of both settings reads. The list gets no caller slots, so received values stay in
// the list's own data until EntregaLista copies them out.
bool LeeLista(PAR_EQ* equipo, int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
              uint8_t* recibidos) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  // Asking for nothing succeeds without a request to the device, but only when there is a
  // connection, since that is tested first.
  if (n == 0) return true;
  CIdentificadorAjustes lista;
  if (!PreparaLista(lista, n, nombres, nullptr, nullptr)) return false;
  TRAZA_AMBITO ambito;
  TrazaEntra(&ambito, "LeeAjustesP30");
  const bool resultado = objeto->LeeAjustes(equipo->dir, lista);
  TrazaSale(&ambito);
  // Delivery does not depend on the result: a read that fails midway still hands over the values
  // flagged as received. It has to come before Vacia, as the values are taken from the list.
  EntregaLista(lista, n, valores, tams, recibidos, true);
  lista.Vacia();
  return resultado;
}

}  // namespace

bool LeeAjustesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres, uint8_t* const* valores,
                   const int32_t* tams, uint8_t* recibidos) {
  return LeeLista(equipo, n, nombres, valores, tams, recibidos);
}

// Takes exactly the same path as LeeAjustesP30. Callers learn which settings are absent from
// recibidos.
bool LeeAjustesOpcionalP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres,
                           uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos) {
  return LeeLista(equipo, n, nombres, valores, tams, recibidos);
}

// The list points at the caller's values, so those buffers must stay alive until the call returns.
// Afterwards only the flags are handed back; EntregaLista copies no value in this mode.
bool EnviaAjustesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres,
                     uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos, const char* texto_estado) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  CIdentificadorAjustes lista;
  if (!PreparaLista(lista, n, nombres, valores, tams)) return false;
  const bool resultado = objeto->EnviaAjustes(equipo->dir, lista, texto_estado);
  // Cleared whatever the result, so a caller that looks at errno afterwards does not find a value
  // left over from the send.
  errno = 0;
  EntregaLista(lista, n, valores, tams, recibidos, false);
  lista.Vacia();
  return resultado;
}

// Handles the list as EnviaAjustesP30 does, but the object is given a path and no device address.
// A connection is needed all the same, because the work is done by its object.
bool VuelcaAjustesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres,
                      uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos, const char* path,
                      bool comentarios) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  CIdentificadorAjustes lista;
  if (!PreparaLista(lista, n, nombres, valores, tams)) return false;
  const bool resultado = objeto->VuelcaAjustes(lista, path, comentarios);
  errno = 0;
  EntregaLista(lista, n, valores, tams, recibidos, false);
  lista.Vacia();
  return resultado;
}

bool LeeFicheroAjustesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres,
                          uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos, const char* path) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  // An empty list succeeds before the path is looked at, so true here does not show that the file
  // exists.
  if (n == 0) return true;
  CIdentificadorAjustes lista;
  if (!PreparaLista(lista, n, nombres, nullptr, nullptr)) return false;
  const bool resultado = objeto->LeeFicheroAjustes(lista, path);
  // As in LeeLista, values found before a failure are still delivered, each with its flag.
  EntregaLista(lista, n, valores, tams, recibidos, true);
  lista.Vacia();
  return resultado;
}

// Without a connection the n ratios are set to 0. When the request itself fails, ratios and
// recibidos are left untouched, so the result must be checked before using them.
bool PideRelacionesTransformacionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n, char* const* nombres,
                                     float* ratios, uint8_t* recibidos) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    for (int32_t i = 0; ratios != nullptr && i < n; ++i) ratios[i] = 0.0F;
    return false;
  }
  uint32_t* valores = nullptr;
  // A negative n is taken as 0 here; converted directly to size_t it would ask for an enormous
  // vector.
  std::vector<uint8_t> hallados(static_cast<std::size_t>(std::max(n, 0)), 0);
  const bool leidas = objeto->PideRelacionesTransformacion(equipo->dir, n, nombres, &valores, hallados.data());
  if (leidas) {
    for (int32_t i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // A ratio that was not found keeps the caller's previous number. The conversion to float is
      // exact up to 16777216; 16777217 would already be rounded to 16777216.
      if (hallados[k] != 0 && ratios != nullptr && valores != nullptr) ratios[i] = static_cast<float>(valores[k]);
      if (recibidos != nullptr) recibidos[i] = hallados[k];
    }
  }
  // The object hands over an array that this function must free, also after a failure. If none was
  // allocated the pointer is still null, and delete[] accepts that.
  delete[] valores;
  return leidas;
}

// The record pointer is set to null before the connection is tested, the count only after it.
// Without a connection the count therefore keeps its old value, and the caller should go by the
// result or the pointer.
bool PideHistoricosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, PETICION_REGS* peticion,
                       REGHISTORICOS** registros, int32_t* n_registros, bool bandas) {
  if (registros != nullptr) *registros = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_registros != nullptr) *n_registros = 0;
  return objeto->PideHistoricos(nombre, equipo->dir, peticion, registros, n_registros, bandas);
}

bool PideConfiguracionSincrofasoresP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t selector, int32_t* longitud,
                                       uint8_t* buffer) {
  CProtocoloP30* objeto = Objeto(equipo);
  // The selector goes out as one octet. Without the range test 256 would be sent as 0 and -1 as
  // 255, each a different selector from the one asked for.
  if (objeto == nullptr || selector < 0 || selector > 255) return false;
  return objeto->PideConfiguracionSincrofasores(static_cast<uint8_t>(selector), longitud, buffer);
}

bool EnviaConfiguracionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* path_compilado,
                           const char* path_comprimido) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaConfiguracion(path_compilado, path_comprimido);
}

bool EnviaIdiomaP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* path_idioma) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaIdioma(path_idioma);
}

bool EnviaCurvaUsuarioP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* path_curva) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaCurvaUsuario(path_curva);
}

bool PideIdiomaP30(SESION_INT* sesion, PAR_EQ* equipo, uint8_t* registro) {
  // The object is not used for this request; it is only tested as proof that a connection is open.
  // The work is done by PideIdiomaEquipo with the session and the device.
  if (Objeto(equipo) == nullptr || registro == nullptr) return false;
  return PideIdiomaEquipo(sesion, equipo, registro);
}

bool PideFicheroInf13P30(SESION_INT* /*sesion*/, PAR_EQ* equipo, uint8_t* buffer, int32_t longitud) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->PideInf13(equipo->dir, buffer, longitud);
}

bool EnviaSenialesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, std::vector<SENIAL_ESCRITA> digitales,
                      std::vector<SENIAL_ESCRITA> analogicas) {
  CProtocoloP30* objeto = Objeto(equipo);
  // The object takes the analogue list first, the reverse of this function's order. Both lists
  // have the same type, so the compiler would not notice them exchanged.
  return objeto != nullptr && objeto->EnviaSeniales(equipo->dir, analogicas, digitales);
}

void FijaAjusteInfoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, int32_t tam_remoto,
                       int32_t /*tam_local*/) {
  CProtocoloP30* objeto = Objeto(equipo);
  // There is no result to carry a refusal, so a missing connection is reported with an assertion.
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  // The setting takes one size for both forms.
  objeto->FijaAjusteInfo(tam_remoto, nombre);
}

// False covers both a name that is not there and a device without a connection.
bool ExisteDatoTabuladoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* acro_DT) {
  const CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->ExisteDatoTabulado(acro_DT);
}

bool ExisteElemDatoTabuladoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* acro_DT, const char* acro_elem) {
  const CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->ExisteElemDatoTabulado(acro_DT, acro_elem);
}

bool PideDatosTabuladosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, TABLA_DT* tabla, std::vector<reg_y_selec>* filas) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->PideDatosTabulados(equipo->dir, tabla, filas);
}

// The result is a code and not a success flag: a missing connection gives 1, the rest comes from
// EjecutaOrden.
uint16_t EjecutaOrdenP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, uint8_t* valor, int32_t tam) {
  TrazaPrintf("EjecutaOrdenP30()");
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return 1;
  // Done before the order, so the password control has been brought up to date when EjecutaOrden
  // runs. Devices without one skip the step.
  if (equipo->p_ctl_clave != nullptr) equipo->p_ctl_clave->ExisteClaveYRenueva();
  // The caller's octets stay the caller's.
  CDatoAjuste dato;
  // A null value is passed with size 0 whatever tam says.
  dato.Apunta(valor, valor != nullptr ? tam : 0, -1);
  return objeto->EjecutaOrden(nombre, equipo->dir, &dato);
}

int32_t ObtenTipoDatoAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, const char* nombre) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  // The bool becomes 1 or 0 for callers through the profile table. A 0 can also mean no
  // connection, but only that case raises the assertion.
  return objeto->TipoDatoAjuste(desc, nombre) ? 1 : 0;
}

void ObtenTamanioAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, int32_t* posicion,
                           int32_t* offset, const char* nombre) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  DEF_AJUSTE info;
  // Two steps: the setting's definition is looked up, then translated into desc. If the lookup
  // fails desc is not written, so a caller that must notice this has to initialise it beforehand.
  if (objeto->ObtenTamanioAjuste(&info, posicion, offset, nombre)) objeto->DescribeAjuste(info, nombre, desc);
}

int32_t ObtenOffsetAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, char* texto, std::size_t tam,
                             const char* nombre) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  return objeto->ObtenOffsetAjuste(texto, tam, nombre) ? 1 : 0;
}

// With a null texto this only tests whether the record type has a field order. The text is copied
// out, so it remains valid after the connection closes.
bool ObtenOrdenCamposP30(PAR_EQ* equipo, const char* tipo_registro, std::string* texto) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr || tipo_registro == nullptr) return false;
  const auto& mapa = objeto->tablas().mapa_orden_campos;
  const auto it = mapa.find(tipo_registro);
  if (it == mapa.end()) return false;
  if (texto != nullptr) *texto = it->second;
  return true;
}

int32_t BuscaConversionSucesoP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int32_t n_conjunto, int32_t n_grupo,
                                 int32_t /*sin_uso*/, int32_t n_orden) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    // Here -1 marks the missing connection, not the 0 that the settings queries return.
    return -1;
  }
  return BuscaConversionSuceso(objeto->tablas(), n_conjunto, n_grupo, n_orden);
}

// Unlike most requests this one needs the session too, because it is made by a free function
// working on the session's communication data.
bool PideCurvaUsuarioP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_curva) {
  if (Objeto(equipo) == nullptr || sesion == nullptr) return false;
  int time_out = 0;
  // The time-out indication is received and dropped; the caller sees only success or failure.
  return PideFicheroCurvaUsuarioCP30_A179_INF14(&sesion->datos_com, equipo->dir, path_curva, &time_out);
}

bool PideFicheroCurvaUsuarioP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_curva) {
  return PideCurvaUsuarioP30(sesion, equipo, path_curva);
}

bool PideDescriptoresOscilosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre,
                                std::vector<DESCRIPTOR_OSCILO>* descriptores, int32_t* n_descriptores) {
  // Emptied before any test, so a refused call never leaves descriptors from an earlier one.
  if (descriptores != nullptr) descriptores->clear();
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_descriptores != nullptr) *n_descriptores = 0;
  std::vector<DESCRIPTOR_OSCILO> lista;
  const bool resultado = objeto->PideDescriptoresOscilos(nombre, &lista);
  // The count must be taken before the next step, since moving the list away may leave it empty.
  // Both outputs are filled even when the request failed, so a partial list can come with a false
  // result.
  if (n_descriptores != nullptr) *n_descriptores = static_cast<int32_t>(lista.size());
  if (descriptores != nullptr) *descriptores = std::move(lista);
  return resultado;
}

bool PideOsciloP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, const DESCRIPTOR_OSCILO& descriptor,
                   FICHEROS_OSCILO* oscilo, const uint8_t* peticion_xum, int bytes_muestra, uint16_t frecuencia) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr || oscilo == nullptr) return false;
  return objeto->PideOscilo(nombre, equipo->dir, descriptor, oscilo, peticion_xum, bytes_muestra, frecuencia);
}

bool OrdenOscilosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, int accion,
                     const std::vector<DESCRIPTOR_OSCILO>& seleccion) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->OrdenOscilos(accion, seleccion);
}

bool EnviaOsciloP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* base) {
  CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr && objeto->EnviaOscilo(base);
}

void AsignaLDP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) {
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  objeto->AsignaLD(p_LD);
}

// Asking without a connection quietly gives null, whereas AsignaLDP30 raises an assertion in that
// case.
LOGICAL_DEVICE* DameLDP30(const PAR_EQ* equipo) {
  const CProtocoloP30* objeto = Objeto(equipo);
  return objeto != nullptr ? objeto->LD() : nullptr;
}

int32_t ObtenNombreAjusteP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, char* texto, std::size_t tam, int32_t num_univ) {
  const CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  return objeto->ObtenNombreAjuste(texto, tam, num_univ) ? 1 : 0;
}

// Both output pointers are required, unlike those of PideHistoricosP30, which may be null. The
// list pointer is cleared before the connection is tested, the count after it.
bool PideFaltasP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, const PETICION_REGS& peticion,
                   REGFALTA_LOCAL** faltas, int32_t* num_faltas) {
  *faltas = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  *num_faltas = 0;
  return objeto->PideFaltas(nombre, equipo->dir, peticion, faltas, num_faltas);
}

// Follows the same rules for its outputs as PideFaltasP30.
bool ObtenBitsSenialesP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* nombre, const PETICION_REGS& peticion,
                          REGFALTA_LOCAL** faltas, int32_t* num_faltas) {
  *faltas = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  *num_faltas = 0;
  return objeto->ObtenBitsSeniales(nombre, equipo->dir, peticion, faltas, num_faltas);
}

bool PideSucesosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* tipo_registro, const PETICION_REGS* peticion,
                    REGSUCESOS** registros, int32_t* n_registros) {
  if (registros != nullptr) *registros = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_registros != nullptr) *n_registros = 0;
  // The refusal is noted in the error record, so a caller that then asks for the last error gets a
  // reason for the false result.
  if (peticion == nullptr) {
    // No selection is one the device cannot take.
    AnotaErrorP30(ERR_PETICIONSUCESOSINCOMPATIBLE, __LINE__);
    return false;
  }
  return objeto->PideSucesos(tipo_registro, equipo->dir, *peticion, registros, n_registros);
}

bool ObtenTablaSucesosP30(SESION_INT* /*sesion*/, PAR_EQ* equipo, const char* tipo_registro,
                          const PETICION_REGS* peticion, REGSUCESOS** registros, int32_t* n_registros) {
  if (registros != nullptr) *registros = nullptr;
  CProtocoloP30* objeto = Objeto(equipo);
  if (objeto == nullptr) return false;
  if (n_registros != nullptr) *n_registros = 0;
  // Here a missing selection is accepted and replaced by a default one, while PideSucesosP30
  // refuses it.
  const PETICION_REGS sin_peticion;
  return objeto->ObtenTablaSucesos(tipo_registro, equipo->dir, peticion != nullptr ? *peticion : sin_peticion,
                                   registros, n_registros);
}

// Connects this layer to those that call it through pointers. It has to run before they use them.
void InstalaConexionP30() {
  FijaConexionP30({AbreConexionP30, CierraConexionP30, ObtenUltimoErrorP30});
  // Members not assigned below keep whatever the structure's own defaults give them. A function
  // added to the table must be assigned before the table is handed over at the end.
  FACHADA_PERFIL_P30 fachada;
  fachada.ObtenOrdenCampos = ObtenOrdenCamposP30;
  fachada.PideConfiguracionSincrofasores = PideConfiguracionSincrofasoresP30;
  fachada.LeeAjustes = LeeAjustesP30;
  fachada.LeeAjustesOpcional = LeeAjustesOpcionalP30;
  fachada.PideRelacionesTransformacion = PideRelacionesTransformacionP30;
  fachada.FijaAjusteInfo = FijaAjusteInfoP30;
  fachada.ExisteDatoTabulado = ExisteDatoTabuladoP30;
  fachada.ExisteElemDatoTabulado = ExisteElemDatoTabuladoP30;
  fachada.ObtenTipoDatoAjuste = ObtenTipoDatoAjusteP30;
  fachada.ObtenOffsetAjuste = ObtenOffsetAjusteP30;
  fachada.ObtenTamanioAjuste = ObtenTamanioAjusteP30;
  FijaFachadaPerfilP30(fachada);
  // A refused oscillography order is told with the text of the device's
  // answer, which this layer knows.
  PonTextoRespuestaOrdenOscilos(TextoErrorRespuestaCP30);
}
