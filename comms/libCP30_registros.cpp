// The application services for records, files, signals, logic, ratios and
// synchrophasors.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/libCP30_interno.h"
#include "comms/servicios_enlace.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "platform/ini_file.h"

using namespace cp30;

namespace {

// Answer buffers of the record requests.
constexpr uint32_t kTamSucesos = 256 * 1024;
constexpr uint32_t kTamFaltas = 600000;
constexpr uint32_t kTamHistoricos = 1024 * 1024;
constexpr uint32_t kTamDatosTabulados = 64 * 1024;
constexpr uint32_t kTam64K = 64 * 1024;

constexpr uint8_t INF_BANDAS_HISTORICOS = 247;
// One band record: 14 octets of time and general fields, then NUM_BANDAS bands of 7 octets each,
// 14 + 7 * 7 = 63. VuelcaBandasHistoricos reads by these fixed offsets, so the three numbers
// change together.
constexpr uint32_t TAM_BANDAS_HISTORICOS = 63;  // st_HistBandas
constexpr int NUM_BANDAS = 7;

// The file requests by information number: its FUN and answer buffer.
constexpr uint32_t kTamFicheroInforme = 60;
constexpr uint32_t kTamFicheroInformacion = 1024;
constexpr uint32_t kTamFicheroConfiguracion = 1024 * 1024;
// INF 13: the 4-octet length and a file of up to 36 octets, with room for
// the frame octets the link's overflow guard counts besides the data.
constexpr uint32_t kTamFichero13 = 64;
constexpr uint32_t kTamFicheroCurva = 64100;
constexpr uint32_t kTamFicheroIdioma = 130;
constexpr uint32_t kTamMatricula = 1024;
constexpr uint32_t kLongitudMaximaFichero13 = 36;
// One leading octet and 4 * 32 = 128 octets of data, 129 in all. The reader drops the first and
// hands out the 128.
constexpr uint32_t kLongitudMatricula = 1 + 4 * 32;
constexpr int kOctetosLongitudFichero = 4;

// Stands in for a time the caller passes as null, so the parameter block keeps its length and
// offsets.
const uint8_t kTiempoCero[TAM_CP56TIME2A] = {};

// A record request: the 15 parameter octets, the multi-message answer through
// its gatherer, then the active table asked and its answer ignored. A busy
// device leaves `ocupado` and an empty answer.
bool PideRegistros(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, uint8_t cot, uint8_t selector, uint8_t inf,
                   const uint8_t* tiempo1, const uint8_t* tiempo2, uint32_t tam, SegmentoRecibido recoge,
                   std::vector<uint8_t>* respuesta, bool* ocupado, int* time_out) {
  // Emptied before anything can fail: callers tell a plain failure from a partial answer by
  // whether this is still empty when false comes back.
  respuesta->clear();
  *ocupado = false;
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  uint8_t parametros[1 + 2 * TAM_CP56TIME2A];
  parametros[0] = selector;
  // The first time fills octets 1 to 7 and the second 8 to 14, behind the selector. A null time
  // goes out as zeros rather than being left out.
  std::memcpy(parametros + 1, tiempo1 != nullptr ? tiempo1 : kTiempoCero, TAM_CP56TIME2A);
  std::memcpy(parametros + 1 + TAM_CP56TIME2A, tiempo2 != nullptr ? tiempo2 : kTiempoCero, TAM_CP56TIME2A);
  std::vector<uint8_t> buffer(tam);
  uint32_t recibidos = 0;
  // Belongs to one request only. RegistrosEnteros fills it just when the link kept records of
  // another selection, so without this reset the count of an older request would still be there.
  RegistrosDeLecturaAnteriorCP30() = {};
  // Must come before the exchange, because the respuesta_mala mark of the transfer state is read
  // after it. The ESL configuration read keeps the same order.
  IniciaRecepcionCP30();
  if (!procome_30s_peticion_datos_mono_multi_mensaje(datos, type_id, VSQ_81, cot, dir, FUN_EQUIPO, inf, parametros,
                                                     sizeof parametros, buffer.data(), tam, &recibidos, recoge,
                                                     type_id, false, 0)) {
    // Tested before the failure is noted: a device with nothing to give counts as success, so true
    // alone does not mean that records came.
    if (EsOcupado()) {
      *ocupado = true;
      return true;
    }
    AnotaTimeOut(time_out);
    // An answer with a gap: the part that came is given with the failure.
    if (RespuestaGuardadaCortada() && !TransferenciaCP30().respuesta_mala) {
      // Cut down to the octets received, so the unused rest of the buffer is not taken for
      // records. Empty places inside this part remain, and the callers deal with them through
      // HuecosRespuestaCortada.
      buffer.resize(std::min(recibidos, tam));
      respuesta->swap(buffer);
    }
    return false;
  }
  // The exchange itself can succeed while the gatherer refused a message. The buffer is then not
  // handed over and the caller sees a failure with an empty answer.
  if (TransferenciaCP30().respuesta_mala) return RespuestaMala("Registros mal recogidos", __FILE__, __LINE__);
  buffer.resize(recibidos);
  respuesta->swap(buffer);
  uint8_t ignorada[TAM_RESPUESTA_SIMPLE];
  // Asked only after a whole answer. Neither its return value nor its octets are looked at, so a
  // failure here does not undo the records already obtained.
  procome_30s_peticion_datos_mono_mensaje(datos, 69, VSQ_81, 69, dir, FUN_GLOBAL, 0, nullptr, 0, ignorada,
                                          sizeof ignorada);
  return true;
}

}  // namespace

// One object for the whole process, built on the first call and not kept per session or thread. It
// is returned by reference so that the record requests can reset and fill it; read it before the
// next request overwrites it.
RegistrosDeOtraSeleccion& RegistrosDeLecturaAnteriorCP30() {
  static RegistrosDeOtraSeleccion anterior;
  return anterior;
}

namespace {

// Whether the octets [desde, hasta) of an answer touch a place the device
// left empty (a message it dropped).
bool TocaHueco(std::size_t desde, std::size_t hasta) {
  // Both ranges are half open, so touching ends do not overlap. A gap [10, 20) spoils a record at
  // [19, 30), because 19 < 20 and 10 < 30, but not one at [20, 30).
  for (const auto& [de, a] : HuecosRespuestaCortada()) {
    if (desde < a && de < hasta) return true;
  }
  return false;
}

// The records after an answer's head of `cabecera` octets must be whole
// records of their size; the part of an answer with a gap gives the records
// it holds whole: none that a message the device dropped cut, none cut at
// its end.
bool RegistrosEnteros(std::vector<uint8_t>* registros, uint32_t tam_registro, std::size_t cabecera) {
  // The records the answer of an earlier read of another selection put at
  // the start, its head included.
  const RegistrosDeOtraLectura& anterior = RegistrosDeLecturaAnterior();
  // The octets include the head, which is taken off before dividing: 62 octets with a head of 2
  // and records of 20 give 3 records. The test against the head's length keeps the subtraction
  // from going below zero, and the one on the size avoids dividing by zero.
  if (anterior.seleccion != 0 && tam_registro > 0 && anterior.octetos >= cabecera) {
    RegistrosDeLecturaAnteriorCP30() = {anterior.seleccion, (anterior.octetos - cabecera) / tam_registro};
  }
  if (RespuestaGuardadaCortada() && tam_registro > 0) {
    // Drops the incomplete record at the end: 50 octets with records of 20 leave 40. Only an
    // answer with a gap is treated so leniently; in a whole one the same remainder is an error
    // further down.
    registros->resize(registros->size() - registros->size() % tam_registro);
    std::vector<uint8_t> enteros;
    for (std::size_t i = 0; i + tam_registro <= registros->size(); i += tam_registro) {
      // The gaps are counted from the start of the answer and i from the end of its head, hence
      // the shift. With a head of 2 and records of 20, the second record has i = 20 and occupies
      // [22, 42).
      if (TocaHueco(cabecera + i, cabecera + i + tam_registro)) continue;
      enteros.insert(enteros.end(), registros->begin() + static_cast<long>(i),
                     registros->begin() + static_cast<long>(i + tam_registro));
    }
    registros->swap(enteros);
  }
  const std::size_t longitud = registros->size();
  // Comes before the size checks: an answer with no records is good even if its head gives size 0.
  // With octets present, size 0 must be refused before the remainder is computed, or it would
  // divide by zero.
  if (longitud == 0) return true;
  if (tam_registro == 0) return RespuestaMala("Registros de tamaño 0", __FILE__, __LINE__);
  if (longitud % tam_registro != 0) return RespuestaMala("Registro cortado al final", __FILE__, __LINE__);
  return true;
}

// Splits an answer into its head of `cabecera` octets and its records.
bool SeparaCabecera(std::vector<uint8_t>* respuesta, std::size_t cabecera, uint8_t* head,
                    std::vector<uint8_t>* datos) {
  // Keeps the copy and the iterators inside the answer. An answer that is exactly its head passes
  // and gives an empty list of records.
  if (respuesta->size() < cabecera) return RespuestaMala("Respuesta sin cabecera", __FILE__, __LINE__);
  std::memcpy(head, respuesta->data(), cabecera);
  datos->assign(respuesta->begin() + static_cast<long>(cabecera), respuesta->end());
  return true;
}

// Events, historicals and tabulated data: format and record size, then the
// records. Without `enteros` the records go out as they came, for a caller
// that judges their size itself.
bool PideRegistrosSimples(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, uint8_t selector, uint8_t inf,
                          const uint8_t* tiempo1, const uint8_t* tiempo2, uint32_t tam, uint8_t* octeto0,
                          uint8_t* octeto1, std::vector<uint8_t>* datos, int* time_out, bool enteros = true) {
  std::vector<uint8_t> respuesta;
  bool ocupado = false;
  std::vector<uint8_t> propios;
  // A caller that does not want the records still gets the full check of the answer. Pointing at a
  // local vector spares the rest of the function a null test.
  if (datos == nullptr) datos = &propios;
  datos->clear();
  // Both octets start at 0 and are set only once the answer has passed its checks, so a refused
  // answer or a busy device leaves them at 0.
  if (octeto0 != nullptr) *octeto0 = 0;
  if (octeto1 != nullptr) *octeto1 = 0;
  const bool pedidos = PideRegistros(sesion, equipo, type_id, type_id, selector, inf, tiempo1, tiempo2, tam,
                                    RecogeSucesosCP30, &respuesta, &ocupado, time_out);
  // A failed read gives only the part of an answer with a gap, still a failure.
  if (!pedidos && respuesta.empty()) return false;
  // Reported as success with no records. A caller that must tell this from an empty period cannot
  // do so by the return value.
  if (ocupado) return true;
  uint8_t head[2];
  std::vector<uint8_t> registros;
  if (!SeparaCabecera(&respuesta, 2, head, &registros)) return false;
  // The second octet of the head is the record size, so these records have at most 255 octets.
  if (enteros && !RegistrosEnteros(&registros, head[1], 2)) return false;
  // Records judged by their caller end where the first message the device
  // dropped left its place empty.
  if (!enteros && RespuestaGuardadaCortada() && !HuecosRespuestaCortada().empty()) {
    const std::size_t hueco = HuecosRespuestaCortada().front().first;
    // The gap's position includes the 2 octets of the head: a gap at 102 leaves 100 octets of
    // records, and one that starts within the head leaves none.
    registros.resize(std::min(registros.size(), hueco > 2 ? hueco - 2 : 0));
  }
  if (octeto0 != nullptr) *octeto0 = head[0];
  if (octeto1 != nullptr) *octeto1 = head[1];
  datos->swap(registros);
  // False can come with records in `datos`: the usable part of an answer with a gap. Callers that
  // drop everything on false lose that part.
  return pedidos;
}

// A multi-message request without parameters: the messages' information
// appended into `respuesta` (at most tam octets), through `recoge` when one is
// given, the answer expected as ASDU `esperado`. A failure notes a time-out;
// a missing line is reported.
bool PideRespuestaMulti(DatosCom* datos, uint8_t dir, uint8_t type_id, uint8_t fun, uint8_t inf, uint32_t tam,
                        SegmentoRecibido recoge, uint8_t esperado, std::vector<uint8_t>* respuesta, int* time_out) {
  respuesta->clear();
  // Services that go through Destino have had the channel checked already; the file services hand
  // over their caller's pointer as it is, and this is where a null one stops.
  if (datos == nullptr) {
    ASERCION_TEXTO(false, "p_datosCom != NULL");
    return false;
  }
  // Only the octets that came are copied out: nothing of an earlier answer
  // shows through a shorter one.
  uint8_t* recepcion = BufferRespuesta(tam);
  uint32_t recibidos = 0;
  if (!procome_30s_peticion_datos_mono_multi_mensaje(datos, type_id, VSQ_81, type_id, dir, fun, inf, nullptr, 0,
                                                     recepcion, tam, &recibidos, recoge, esperado, false, 0)) {
    AnotaTimeOut(time_out);
    return false;
  }
  // The reception buffer is shared by all requests of this thread, so the octets are copied out
  // before another request can overwrite them. The limit keeps the copy inside the room asked for.
  respuesta->assign(recepcion, recepcion + std::min(recibidos, tam));
  return true;
}

// The file after its 32-bit length.
bool ExtraeFichero(const std::vector<uint8_t>& respuesta, std::vector<uint8_t>* fichero) {
  fichero->clear();
  if (respuesta.size() < kOctetosLongitudFichero) return RespuestaMala("Fichero sin longitud", __FILE__, __LINE__);
  const uint32_t longitud = Lee32(respuesta.data());
  // The size check above must stay first, since this unsigned subtraction would wrap on fewer than
  // 4 octets. With 60 octets received the length may be at most 56; octets beyond the stated
  // length are dropped.
  if (longitud > respuesta.size() - kOctetosLongitudFichero) {
    return RespuestaMala("Fichero más largo que lo recibido", __FILE__, __LINE__);
  }
  fichero->assign(respuesta.begin() + kOctetosLongitudFichero,
                  respuesta.begin() + kOctetosLongitudFichero + static_cast<long>(longitud));
  return true;
}

// Asks for a file with ASDU 179 and strips its length. An answer with a bad length returns false
// without touching `time_out`, and nothing here sets it back to 0, so a caller that wants to tell
// a lost device from a bad file starts it at 0.
bool PideFichero(DatosCom* datos, uint8_t dir, uint8_t fun, uint8_t inf, uint32_t tam,
                 std::vector<uint8_t>* fichero, int* time_out) {
  std::vector<uint8_t> propio;
  if (fichero == nullptr) fichero = &propio;
  fichero->clear();
  std::vector<uint8_t> respuesta;
  if (!PideRespuestaMulti(datos, dir, 179, fun, inf, tam, nullptr, 179, &respuesta, time_out)) return false;
  return ExtraeFichero(respuesta, fichero);
}

// A multi-message send through a producer; the answer's information octets
// and L, or the failure with the TOO out set on a time-out.
bool EnviaConProductor(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, uint8_t fun, uint8_t inf,
                       void* contexto, SegmentoAEnviar productor, bool cancelable, uint8_t* respuesta, int* lng,
                       int* too) {
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  *lng = 0;
  // `lng` is already 0 here, so a send that never started cannot be mistaken for one with an
  // answer.
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  // The device writes what it receives before it answers each message.
  TiempoAmpliado ampliado(&datos->t_mensaje, T_EXTRA_ENVIO_MS);
  // The link is told the answer has room for TAM_RESPUESTA_SIMPLE octets, whatever the caller
  // really passed, so each caller's buffer must have that size.
  if (!procome_30s_envio_no_urgente_mono_multi_con_confirmacion(datos, type_id, VSQ_81, type_id, dir, fun, inf,
                                                                contexto, productor, respuesta,
                                                                TAM_RESPUESTA_SIMPLE, lng, cancelable)) {
    // The same output later carries the device's own TOO code. Here 1 means a lost device; after
    // other link failures it keeps whatever the caller had in it.
    if (too != nullptr && EquipoPerdido()) *too = 1;
    return false;
  }
  return true;
}

// Only reports; the caller carries on with the id. 17, 22 and 33 are the ids below 0x0100 with an
// information number of their own.
void AsercionIdESL(int idESL) {
  if (idESL < 0x100 && idESL != 17 && idESL != 22 && idESL != 33) ASERCION_TEXTO(false, "idESL >= 0x0100");
}

// Formats twice: first the title with its number, then the padding to the column's width. "%-5s",
// "|iB" and 3 give "|iB3" and one blank.
std::string Columna(const char* formato, const char* titulo, int i) {
  return Formato(formato, Formato("%s%d", titulo, i).c_str());
}

}  // namespace

// `octeto1` is the record size the events were checked against. A busy device gives true with no
// events, and false with events in `datos` is the whole-record part of an answer with a gap.
bool PideSucesosCP30_A072(SESION_INT* sesion, PAR_EQ* equipo, uint8_t selector, uint8_t inf,
                          const uint8_t tiempo1[TAM_CP56TIME2A], const uint8_t tiempo2[TAM_CP56TIME2A],
                          uint8_t* octeto0, uint8_t* octeto1, std::vector<uint8_t>* datos, int* time_out) {
  TrazaPrintf("PideSucesosCP30_A072()");
  const bool ok = PideRegistrosSimples(sesion, equipo, 72, selector, inf, tiempo1, tiempo2, kTamSucesos, octeto0,
                                       octeto1, datos, time_out);
  if (ok && datos != nullptr) TrazaPrintf("lngRX=%d", static_cast<int>(datos->size()));
  return ok;
}

// `cabecera` receives the record size found in the answer's head, not the head's length. The cause
// of transmission is the caller's choice here, while the other record services repeat the ASDU
// number.
bool PideFaltasCP30_A075_A226(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, uint8_t cot, uint8_t selector,
                              uint8_t inf, const uint8_t tiempo1[TAM_CP56TIME2A],
                              const uint8_t tiempo2[TAM_CP56TIME2A], uint8_t* octeto0, uint16_t* cabecera,
                              std::vector<uint8_t>* datos, int* time_out) {
  TrazaPrintf("PideFaltasCP30_A075_A226(), asdu=%d", type_id);
  std::vector<uint8_t> propios;
  if (datos == nullptr) datos = &propios;
  datos->clear();
  if (octeto0 != nullptr) *octeto0 = 0;
  if (cabecera != nullptr) *cabecera = 0;
  // Refused before anything is sent, with the outputs already cleared: only these two ASDUs have a
  // gatherer and a known head.
  if (type_id != 75 && type_id != 226) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // ASDU 75 has a head of 2 octets with a one-octet record size; ASDU 226 has 3 octets with a
  // 16-bit size, so its records can exceed 255 octets. The gatherer, the head's length and the
  // reading of the size must all follow this choice.
  const bool corta = type_id == 75;
  std::vector<uint8_t> respuesta;
  bool ocupado = false;
  const bool pedidos = PideRegistros(sesion, equipo, type_id, cot, selector, inf, tiempo1, tiempo2, kTamFaltas,
                                    corta ? RecogeFaltasA075 : RecogeFaltasA226, &respuesta, &ocupado, time_out);
  // A failed read gives only the part of an answer with a gap, still a failure.
  if (!pedidos && respuesta.empty()) return false;
  if (ocupado) return true;
  uint8_t head[3];
  std::vector<uint8_t> registros;
  if (!SeparaCabecera(&respuesta, corta ? 2 : 3, head, &registros)) return false;
  const uint16_t tam = corta ? head[1] : Lee16(head + 1);
  if (!RegistrosEnteros(&registros, tam, corta ? 2 : 3)) return false;
  if (octeto0 != nullptr) *octeto0 = head[0];
  if (cabecera != nullptr) *cabecera = tam;
  datos->swap(registros);
  return pedidos;
}

// With `bandas` the `inf` argument is not used, `octeto0` and `tam_registro` are not written,
// `datos` stays empty and the result is false on every path, the dump included. False is then no
// sign of a failed read.
bool PideHistoricosCP30_A078(SESION_INT* sesion, PAR_EQ* equipo, uint8_t selector, uint8_t inf,
                             const uint8_t tiempo1[TAM_CP56TIME2A], const uint8_t tiempo2[TAM_CP56TIME2A],
                             uint8_t* octeto0, uint8_t* tam_registro, std::vector<uint8_t>* datos, int* time_out,
                             bool bandas) {
  TrazaPrintf("PideHistoricosCP30_A078()");
  if (!bandas) {
    return PideRegistrosSimples(sesion, equipo, 78, selector, inf, tiempo1, tiempo2, kTamHistoricos, octeto0,
                                tam_registro, datos, time_out);
  }
  // The band records are only dumped to the trace.
  std::vector<uint8_t> respuesta;
  bool ocupado = false;
  if (datos != nullptr) datos->clear();
  if (!PideRegistros(sesion, equipo, 78, 78, selector, INF_BANDAS_HISTORICOS, tiempo1, tiempo2, kTamHistoricos,
                     RecogeSucesosCP30, &respuesta, &ocupado, time_out) ||
      ocupado) {
    return false;
  }
  uint8_t head[2] = {};
  std::vector<uint8_t> registros;
  if (!SeparaCabecera(&respuesta, 2, head, &registros)) return false;
  const uint32_t longitud_total = static_cast<uint32_t>(registros.size());
  const uint32_t les = head[1];
  MensajeBox("*longitudTotal=%d, *LES=%d", static_cast<int>(longitud_total), static_cast<int>(les));
  if (longitud_total == 0) return false;
  // Must stop here, because the remainder taken two checks below would divide by zero.
  if (les == 0) {
    ASERCION_TEXTO(false, "*LES != 0");
    return false;
  }
  // This check and the next one report and carry on. Larger records are still dumped, by their
  // first 63 octets; smaller ones are turned away by the dump itself.
  ASERCION_TEXTO(les == TAM_BANDAS_HISTORICOS, "*LES == sizeof(st_HistBandas)");
  ASERCION_TEXTO(longitud_total % les == 0, "(*longitudTotal) % (*LES) == 0");
  VuelcaBandasHistoricos(registros.data(), longitud_total, les);
  return false;
}

// The records are not passed through RegistrosEnteros, so the count in
// RegistrosDeLecturaAnteriorCP30 stays as the request reset it. After a gap they end where the
// first missing message began.
bool PideDatosTabuladosCP30_A078(SESION_INT* sesion, PAR_EQ* equipo, uint8_t selector, uint8_t inf,
                                 const uint8_t tiempo1[TAM_CP56TIME2A], const uint8_t tiempo2[TAM_CP56TIME2A],
                                 uint8_t* octeto0, uint8_t* octeto1, std::vector<uint8_t>* datos, int* time_out) {
  TrazaPrintf("PideDatosTabuladosCP30_A078()");
  // Records of size 0 and a cut last record are the tabulated-data reader's
  // to judge against the table's definition.
  return PideRegistrosSimples(sesion, equipo, 78, selector, inf, tiempo1, tiempo2, kTamDatosTabulados, octeto0,
                              octeto1, datos, time_out, false);
}

// Writes a heading and one row per record to the trace. The widths of both must match: 30, 9, 7, 7
// and 7, then 5, 10 and 6 for each band. The heading is written before the size is checked, so
// refused records leave a heading without rows.
void VuelcaBandasHistoricos(const uint8_t* registros, uint32_t longitud_total, uint32_t tam_registro) {
  std::string cabecera = Formato("%-30s", "|Fecha/hora") + Formato("%-9s", "|N.B.s") + Formato("%-7s", "|idMag") +
                         Formato("%-7s", "|nMST") + Formato("%-7s", "|nMBT");
  for (int i = 1; i <= NUM_BANDAS; ++i) {
    cabecera += Columna("%-5s", "|iB", i) + Columna("%-10s", "|TB", i) + Columna("%-6s", "|VB", i);
  }
  TrazaPrintf("%s", cabecera.c_str());
  if (registros == nullptr || tam_registro < TAM_BANDAS_HISTORICOS) {
    // A record smaller than a band record cannot be read as one.
    ASERCION_TEXTO(false, "LES == sizeof(st_HistBandas)");
    return;
  }
  uint32_t ind_dat = 0;
  // The offset advances only when a whole record remains, so the unsigned subtraction cannot wrap,
  // and the size, at least 63 here, guarantees progress. With 130 octets and records of 63, rows
  // start at 0 and 63, and the last 4 octets are reported after the loop.
  while (longitud_total - ind_dat >= tam_registro) {
    const uint8_t* r = registros + ind_dat;
    // The test avoids building the hexadecimal text for every record when nobody is tracing.
    if (TrazaActiva()) TrazaPrintf("%s", BytesAHex(r, static_cast<int>(tam_registro), true, ' ').c_str());
    // Seconds and milliseconds share one 16-bit field: 12345 prints as 12.345. The masks below
    // strip what CP56Time2a keeps in the upper bits, such as the day of the week and the invalid
    // and summer-time flags.
    const uint16_t ms = Lee16(r);
    const std::string fecha = Formato("%02d/%02d/%04d %02d:%02d:%02d.%03d", r[4] & 0x1F, r[5] & 0x0F, r[6] & 0x7F,
                                      r[3] & 0x1F, r[2] & 0x3F, ms / 1000, ms % 1000);
    std::string linea = Formato("%-30s", fecha.c_str()) + Formato("%-9d", r[7]) + Formato("%-7d", Lee16(r + 8)) +
                        Formato("%-7d", Lee16(r + 10)) + Formato("%-7d", Lee16(r + 12));
    for (int b = 0; b < NUM_BANDAS; ++b) {
      // The bands follow one another from octet 14, each with 1, 4 and 2 octets. The last, b = 6,
      // starts at 56 and ends at octet 62, the end of a 63-octet record.
      const uint8_t* banda = r + 14 + 7 * b;
      linea += Formato("%-5d", banda[0]) + Formato("%-10d", static_cast<int>(Lee32(banda + 1))) +
               Formato("%-6d", Lee16(banda + 5));
    }
    TrazaPrintf("%s", linea.c_str());
    ind_dat += tam_registro;
  }
  ASERCION_TEXTO(ind_dat == longitud_total, "ind_dat == (int)longitudTotal");
}

bool PideFicheroPerfilInformeCP30_A179_INF10(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero,
                                             int* time_out) {
  TrazaPrintf("PideFicheroPerfilInformeCP30_A179_INF10()");
  return PideFichero(datos_com, dir, FUN_EQUIPO, 10, kTamFicheroInforme, fichero, time_out);
}

bool PideFicheroInformacionGeneralCP30_A179_INF11(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero,
                                                  int* time_out) {
  TrazaPrintf("PideFicheroInformacionGeneralCP30_A179_INF11()");
  return PideFichero(datos_com, dir, FUN_EQUIPO, 17, kTamFicheroInformacion, fichero, time_out);
}

bool PideFicheroConfiguracionCP30_A179_INF12(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero,
                                             int* time_out) {
  TrazaPrintf("PideFicheroConfiguracionCP30_A179_INF12()");
  return PideFichero(datos_com, dir, FUN_EQUIPO, 12, kTamFicheroConfiguracion, fichero, time_out);
}

bool PideFicheroCP30_A179_INF13(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero, int* time_out) {
  TrazaPrintf("PideFicheroCP30_A179_INF13()");
  std::vector<uint8_t> propio;
  if (fichero == nullptr) fichero = &propio;
  if (!PideFichero(datos_com, dir, FUN_EQUIPO, 13, kTamFichero13, fichero, time_out)) return false;
  // The buffer can hold more than the service accepts, so the limit is checked on the file itself:
  // 36 octets pass, 37 are cleared and refused. As no time-out is noted, the caller sees a bad
  // answer and not a lost device.
  if (fichero->size() > kLongitudMaximaFichero13) {
    fichero->clear();
    return RespuestaMala("Fichero INF 13 de 37 octetos o más", __FILE__, __LINE__);
  }
  return true;
}

bool PideFicheroCurvaUsuarioCP30_A179_INF14(DatosCom* datos_com, uint8_t dir, const char* path, int* time_out) {
  TrazaPrintf("PideFicheroCurvaUsuarioCP30_A179_INF14()");
  std::vector<uint8_t> fichero;
  if (!PideFichero(datos_com, dir, FUN_EQUIPO, 14, kTamFicheroCurva, &fichero, time_out)) return false;
  if (path == nullptr) {
    ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  // Reached only with a complete file, so a failed read leaves the one on disk as it was. A device
  // that answers with an empty file does replace the contents with nothing.
  if (!platform::ReplaceFileContents(path,
                                     std::string_view(reinterpret_cast<const char*>(fichero.data()), fichero.size()))) {
    // errno must be read straight after the failed write, before another call can change it. The
    // assertion is raised only when the read-only message did not apply.
    if (!MensajeSiSoloLectura(path, errno)) ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  return true;
}

// Octets 0, 1, 24 and 25 of the 26 are 0xFF and the 22 between them are 0.
void RegistroIdiomaPorDefecto(uint8_t registro[TAM_REGISTRO_IDIOMA]) {
  std::memset(registro, 0, TAM_REGISTRO_IDIOMA);
  registro[0] = 0xFF;
  registro[1] = 0xFF;
  registro[TAM_REGISTRO_IDIOMA - 2] = 0xFF;
  registro[TAM_REGISTRO_IDIOMA - 1] = 0xFF;
}

// False means bad arguments, no channel or a lost device; only the last sets `error`. Any other
// failure, or a file that is too long, gives the default record with true, so true does not prove
// that the record came from the device.
bool PideFicheroIdiomaCP30_A179_INF16(SESION_INT* sesion, PAR_EQ* equipo, uint8_t registro[TAM_REGISTRO_IDIOMA],
                                      uint32_t* longitud, ERROR_P30* error) {
  TrazaPrintf("PideFicheroIdiomaCP30_A179_INF16()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  if (registro == nullptr || !Destino(sesion, equipo, &datos, &dir)) return false;
  std::vector<uint8_t> fichero;
  // Must start at 0, since the request only ever sets it. It is what separates a lost device from
  // a device that cannot give this file.
  int time_out = 0;
  const bool ok = PideFichero(datos, dir, FUN_EQUIPO, 16, kTamFicheroIdioma, &fichero, &time_out);
  if (!ok && time_out != 0) {
    if (error != nullptr) error->codigo = ERR_NOCONEXION;
    return false;
  }
  if (ok && fichero.size() > TAM_REGISTRO_IDIOMA) {
    // Called for its trace and the link error it leaves; its false is not used, and the default
    // record is given just below.
    RespuestaMala("Registro de idioma mayor que 26 octetos", __FILE__, __LINE__);
  }
  if (!ok || fichero.size() > TAM_REGISTRO_IDIOMA) {
    RegistroIdiomaPorDefecto(registro);
    if (longitud != nullptr) *longitud = TAM_REGISTRO_IDIOMA;
    return true;
  }
  // Cleared first so that a short file leaves zeros behind it: with 10 octets received, the other
  // 16 are 0 and `longitud` says 10.
  std::memset(registro, 0, TAM_REGISTRO_IDIOMA);
  if (!fichero.empty()) std::memcpy(registro, fichero.data(), fichero.size());
  if (longitud != nullptr) *longitud = static_cast<uint32_t>(fichero.size());
  return true;
}

// This answer carries no 32-bit length, so it does not go through PideFichero. Its size is fixed
// instead, and it is asked with the global FUN.
bool PideFicheroMatriculaCP30_A179_INF101(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* datos,
                                          int* time_out) {
  TrazaPrintf("PideFicheroMatriculaCP30_A179_INF101()");
  std::vector<uint8_t> propios;
  if (datos == nullptr) datos = &propios;
  datos->clear();
  std::vector<uint8_t> respuesta;
  if (!PideRespuestaMulti(datos_com, dir, 179, FUN_GLOBAL, 101, kTamMatricula, nullptr, 179, &respuesta, time_out)) {
    return false;
  }
  // Any other size is reported, but only a shorter one is refused. A longer one is used up to
  // octet 128 and the rest ignored.
  if (respuesta.size() != kLongitudMatricula) ASERCION_TEXTO(false, "rlng == 1 + 4 * 32");
  if (respuesta.size() < kLongitudMatricula) return RespuestaMala("Matrícula incompleta", __FILE__, __LINE__);
  datos->assign(respuesta.begin() + 1, respuesta.begin() + kLongitudMatricula);
  return true;
}

bool EnviaFicheroGenerico(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, const uint8_t* datos, uint32_t longitud,
                          int* too, uint8_t fun, bool cancelable) {
  TrazaPrintf("::EnviaFicheroGenerico()");
  // A null pointer is accepted with length 0, which sends an empty file.
  if (datos == nullptr && longitud > 0) {
    ASERCION_TEXTO(false, "datos != NULL");
    return false;
  }
  IniciaEnvioCP30(longitud);
  PRODUCTOR_FICHERO productor;
  productor.datos = datos;
  productor.longitud = longitud;
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  int lng = 0;
  if (!EnviaConProductor(sesion, equipo, 180, fun, inf, &productor, ProduceFichero, cancelable, respuesta, &lng,
                         too)) {
    return false;
  }
  // Must be tested before the length check below, which would take this 1 for a cut answer. A
  // cancelled send returns true with `too` at 0, so only envio_cancelado() tells it from an
  // accepted one.
  if (lng == 1) {
    // The link service's mark of a send the user cancelled.
    envio_cancelado() = 1;
    if (too != nullptr) *too = 0;
    return true;
  }
  // L counts 8 octets besides the information, so 9 is the smallest value with a TOO octet to
  // read: 9 - 8 = 1.
  if (lng - 8 < 1) return RespuestaMala("Respuesta de envío sin TOO", __FILE__, __LINE__);
  const int too_rx = respuesta[0];
  if (too_rx == TOO_ACEPTADO) {
    if (too != nullptr) *too = 0;
    return true;
  }
  if (too != nullptr) *too = too_rx;
  return false;
}

// True means that the device answered, not that it accepted: a refusal also returns true with its
// code in `too`, unlike EnviaFicheroGenerico. If the block cannot be built, false comes back with
// `too` untouched.
bool EnviaFicheroConCrcCP30_A224(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, const uint8_t* datos,
                                 std::size_t longitud, int* too) {
  TrazaPrintf("EnviaFicheroConCrcCP30_A224()");
  std::vector<uint8_t> bloque;
  if (!ConstruyeBloqueConCrc(datos, longitud, &bloque)) return false;
  IniciaEnvioCP30(static_cast<uint32_t>(bloque.size()));
  PRODUCTOR_FICHERO productor;
  // The producer only points at the block, so `bloque` must outlive the send.
  productor.datos = bloque.data();
  productor.longitud = static_cast<uint32_t>(bloque.size());
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  int lng = 0;
  if (!EnviaConProductor(sesion, equipo, 224, FUN_EQUIPO, inf, &productor, ProduceFichero, false, respuesta, &lng,
                         too)) {
    return false;
  }
  if (lng - 8 < 1) return RespuestaMala("Respuesta de bloque sin TOO", __FILE__, __LINE__);
  if (too != nullptr) *too = respuesta[0] == TOO_ACEPTADO ? 0 : respuesta[0];
  return true;
}

bool PideLogicaCP30_A223(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, std::vector<uint8_t>* datos_out,
                         int* time_out) {
  TrazaPrintf("PideLogicaCP30_A223(), inf=%d", inf);
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  std::vector<uint8_t> propios;
  if (datos_out == nullptr) datos_out = &propios;
  datos_out->clear();
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  std::vector<uint8_t> respuesta;
  if (!PideRespuestaMulti(datos, dir, 223, FUN_EQUIPO, inf, kTam64K, nullptr, 223, &respuesta, time_out)) return false;
  const uint8_t* programa = nullptr;
  uint16_t longitud = 0;
  // On success `programa` points into `respuesta`, which is why the program is copied out before
  // returning. A block of length 0 is valid and gives an empty program.
  if (!DatosBloqueConCrc(respuesta.data(), respuesta.size(), &programa, &longitud)) {
    return RespuestaMala("Bloque de lógica mal formado", __FILE__, __LINE__);
  }
  if (longitud > 0) datos_out->assign(programa, programa + longitud);
  return true;
}

// Gives the information number for an id, both when reading and when sending. Three ids have fixed
// numbers; the rest use their low octet, so 0x0105 gives 5. An id below 0x0100 without its own
// case is reported but still gets a number.
uint8_t InfConfiguracionESL(int idESL) {
  switch (idESL) {
    case 17: return 1;
    case 22: return 6;
    case 33: return 1;
    default:
      AsercionIdESL(idESL);
      return static_cast<uint8_t>(idESL & 0xFF);
  }
}

bool PideConfiguracionESLCP30_A155_A181(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, int idESL,
                                        std::vector<uint8_t>* datos_out, uint8_t fun, int* time_out) {
  TrazaPrintf("PideConfiguracionESLCP30_A155_A181(), asdu=%d, idESL=%d", type_id, idESL);
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  std::vector<uint8_t> propios;
  if (datos_out == nullptr) datos_out = &propios;
  datos_out->clear();
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  const uint8_t inf = InfConfiguracionESL(idESL);
  // The expected ASDU follows the id and not the `type_id` asked with, so it can differ from the
  // request's.
  const uint8_t esperado = idESL == 17 ? 155 : 181;
  std::vector<uint8_t> respuesta;
  IniciaRecepcionCP30();
  if (!PideRespuestaMulti(datos, dir, type_id, fun, inf, kTam64K, RecogeConfiguracionESL, esperado, &respuesta,
                          time_out)) {
    return false;
  }
  if (TransferenciaCP30().respuesta_mala) return RespuestaMala("Configuración mal recogida", __FILE__, __LINE__);
  if (respuesta.size() < 2) return RespuestaMala("Configuración sin longitud", __FILE__, __LINE__);
  const uint16_t longitud = Lee16(respuesta.data());
  // The 2-octet check above keeps this subtraction from wrapping. With 12 octets received the
  // length may be up to 10, and anything behind it is dropped.
  if (longitud > respuesta.size() - 2) {
    return RespuestaMala("Configuración más larga que lo recibido", __FILE__, __LINE__);
  }
  datos_out->assign(respuesta.begin() + 2, respuesta.begin() + 2 + longitud);
  return true;
}

bool EnviaConfiguracionESLCP30(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, int idESL, const uint8_t* datos,
                               uint32_t longitud, int* too) {
  TrazaPrintf("EnviaConfiguracionESLCP30(), asdu=%d, idESL=%d", type_id, idESL);
  // Nothing to send returns false without a report and without writing `too`.
  if (longitud == 0) return false;
  if (longitud > 0xFFFF || datos == nullptr) {
    // The configuration travels behind a 16-bit length.
    ASERCION_TEXTO(false, "lng <= 0xFFFF");
    return false;
  }
  // The 16-bit length counts only the configuration, not itself, so the buffer may reach 65535 + 2
  // octets. The producer is given the whole buffer with the prefix.
  std::vector<uint8_t> buffer(longitud + 2);
  Escribe16(buffer.data(), static_cast<uint16_t>(longitud));
  std::memcpy(buffer.data() + 2, datos, longitud);
  IniciaEnvioCP30(static_cast<uint32_t>(buffer.size()));
  const uint8_t inf = InfConfiguracionESL(idESL);
  PRODUCTOR_FICHERO productor;
  productor.datos = buffer.data();
  productor.longitud = static_cast<uint32_t>(buffer.size());
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  int lng = 0;
  const bool enviado = EnviaConProductor(sesion, equipo, type_id, FUN_EQUIPO, inf, &productor,
                                         ProduceConfiguracionESL, false, respuesta, &lng, too);
  AsercionIdESL(idESL);
  if (!enviado) return false;
  if (lng - 8 < 1) return RespuestaMala("Respuesta de configuración sin TOO", __FILE__, __LINE__);
  const int too_rx = respuesta[0];
  auto aviso = [](const char* primera) {
    // One translation at a time: each may reuse the translator's buffer.
    std::string texto = Traduce(primera);
    texto += "\n";
    texto += Traduce("No se modifican");
    MensajeFallo("%s", texto.c_str());
  };
  // 204 and 207 tell the user that nothing is modified and return false. 205 shows a message but
  // ends like an accepted send, with `too` at 0. Other codes return true with the code in `too`,
  // so a caller must look at both.
  switch (too_rx) {
    case 204:
      aviso(TEXTO_ENTORNO("Opción configuración Entradas no seleccionada"));
      if (too != nullptr) *too = 204;
      return false;
    case 205:
      MensajeFallo("%s", "Error 205??");
      if (too != nullptr) *too = 0;
      return true;
    case 207:
      aviso(TEXTO_ENTORNO("Opción configuración Salidas y Leds no seleccionada"));
      if (too != nullptr) *too = 207;
      return false;
    case TOO_ACEPTADO:
      if (too != nullptr) *too = 0;
      return true;
    default:
      if (too != nullptr) *too = too_rx;
      return true;
  }
}

// Writes the digital signals first and then the analogue ones, stopping at the first failure.
// Writes already made are not taken back.
bool EnviaSeniales(SESION_INT* sesion, PAR_EQ* equipo, uint8_t dir, std::vector<SENIAL_ESCRITA>* analogicas,
                   std::vector<SENIAL_ESCRITA>* digitales) {
  TrazaPrintf("EnviaSeniales()");
  std::vector<SENIAL_ESCRITA> a;
  std::vector<SENIAL_ESCRITA> d;
  // The caller's lists are emptied here on every path, failures included, so a retry has to fill
  // them again.
  if (analogicas != nullptr) a.swap(*analogicas);
  if (digitales != nullptr) d.swap(*digitales);
  if (sesion == nullptr || equipo == nullptr) {
    ASERCION_TEXTO(false, "p_sesion != NULL && p_par_eq != NULL");
    return false;
  }
  for (const SENIAL_ESCRITA& s : d) {
    if (s.num_senial > 0xFFFF) {
      // The write carries a 16-bit signal number.
      ASERCION_TEXTO(false, "num_sen <= 0xFFFF");
      return false;
    }
    // Only the value 1 writes the signal as on; any other value writes it as off. The number is
    // checked inside the loop, so the signals before a bad one have already been written.
    if (procome_30_escritura_digital(sesion, dir, static_cast<uint16_t>(s.num_senial), s.valor == 1) != 0) return false;
  }
  for (const SENIAL_ESCRITA& s : a) {
    if (s.num_senial > 0xFFFF) {
      ASERCION_TEXTO(false, "num_sen <= 0xFFFF");
      return false;
    }
    // Just the low 16 bits of the value travel: 0x12345 is written as 0x2345.
    if (procome_30_escritura_analogica(sesion, dir, static_cast<uint16_t>(s.num_senial),
                                       static_cast<uint16_t>(s.valor & 0xFFFF)) != 0) {
      return false;
    }
  }
  return true;
}

// The ratios go out as received, with no length in front. An answer without octets passes the
// check of four and gives an empty list with true.
bool PideRelacionesTransformacionCP30_A220(SESION_INT* sesion, PAR_EQ* equipo, std::vector<uint8_t>* datos_out,
                                           int* time_out) {
  TrazaPrintf("PideRelacionesTransformacionCP30_A220()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  std::vector<uint8_t> propios;
  if (datos_out == nullptr) datos_out = &propios;
  datos_out->clear();
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  std::vector<uint8_t> respuesta;
  if (!PideRespuestaMulti(datos, dir, 220, FUN_EQUIPO, 0, kTam64K, nullptr, 220, &respuesta, time_out)) return false;
  // Whole 32-bit ratios only: a caller indexes them four octets at a time.
  if (respuesta.size() % 4 != 0) return RespuestaMala("Relación de transformación cortada", __FILE__, __LINE__);
  datos_out->swap(respuesta);
  return true;
}

// Uses the urgent form of the request and a buffer of its own, not the thread's shared one. The
// octets go out as they came, without any check of their contents.
bool PideConfiguracionSincrofasoresCP30_A230(SESION_INT* sesion, PAR_EQ* equipo, std::vector<uint8_t>* datos_out,
                                             uint8_t inf, ERROR_P30* error) {
  TrazaPrintf("PideConfiguracionSincrofasoresCP30_A230()");
  DatosCom* datos = nullptr;
  uint8_t dir = 0;
  std::vector<uint8_t> propios;
  if (datos_out == nullptr) datos_out = &propios;
  datos_out->clear();
  if (!Destino(sesion, equipo, &datos, &dir)) return false;
  std::vector<uint8_t> respuesta(kTam64K);
  uint32_t recibidos = 0;
  if (!procome_30s_peticion_urgente_datos_mono_multi_mensaje(datos, 230, VSQ_81, 230, dir, FUN_GLOBAL, inf, nullptr,
                                                             0, respuesta.data(), kTam64K, &recibidos, 230)) {
    // Only a lost device is noted; after other failures `error` keeps its earlier value, so the
    // return value has to be checked too.
    if (error != nullptr && EquipoPerdido()) error->codigo = ERR_NOCONEXION;
    return false;
  }
  datos_out->assign(respuesta.begin(), respuesta.begin() + recibidos);
  return true;
}
