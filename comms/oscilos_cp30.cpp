/*
 * Fetches oscillography records from a device over the CP30 link, and orders the device to erase
 * or print them. Each request resolves the session and device into a line block and address with
 * Destino, runs one or more blocking exchanges, and then checks the size of what came before
 * copying it out. List and part requests hand back raw octets; the XUM and PUQ requests also write
 * the record as a .osc file and turn it into cfg, dat and hdr contents. Outputs are emptied at the
 * start, so a true result with empty data means that nothing was brought: a cancel, a busy device
 * or no record.
 */
#include "comms/oscilos_cp30.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "comms/Proco30s.h"
#include "comms/libCP30_interno.h"
#include "comms/servicios_enlace.h"
#include "comms/conversores_oscilos.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/comunes_ficheros.h"
#include "core/info_ms.h"
#include "core/memoria.h"
#include "core/traductor.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "platform/replace_destination.h"

using namespace cp30;

namespace {

constexpr uint8_t kCotLista123 = 31;
constexpr uint8_t kCotLista228 = 79;
constexpr uint8_t kCotA229 = 0x50;
// Used twice per transfer: as the INF under which the descriptor or XUM request is sent, and as
// the INF of the ASDU 179 request that then fetches the data.
constexpr uint8_t kInfDescriptor = 100;
constexpr uint8_t kDcoOrden = 2;
constexpr uint8_t kRiiOrden = 0x50;
// Size of the length field that precedes the record in both the ASDU 229 answers and the PUQ
// answer; every bounds check on those answers subtracts it.
constexpr uint32_t kOctetosLongitud = 4;

// Default text for a refused order: just the first octet of the answer, or 0 when the answer is
// empty, so respuesta is not read at length 0.
std::string TextoCodigoSolo(const uint8_t* respuesta, std::size_t longitud) {
  return Formato("TOO %d", longitud > 0 ? respuesta[0] : 0);
}

// Holds the one formatter shared by the whole process. It is returned by reference so that
// PonTextoRespuestaOrdenOscilos can assign through it, and being a local static it is ready on
// first use, whatever the order in which other statics start.
TextoRespuestaOrdenOscilos& TextoRespuesta() {
  static TextoRespuestaOrdenOscilos texto = TextoCodigoSolo;
  return texto;
}

// The active table asked after a transfer, its answer ignored: the devices
// expect it to close the record's transfer.
void PideTablaIgnorada(DatosCom* datos, uint8_t dir) {
  // The result of the exchange is dropped too: callers have already copied their data, and a
  // failure here does not turn a good transfer into a failed one.
  uint8_t ignorada[TAM_RESPUESTA_SIMPLE];
  procome_30s_peticion_datos_mono_mensaje(datos, 69, VSQ_81, 69, dir, FUN_GLOBAL, 0, nullptr, 0, ignorada,
                                          sizeof ignorada);
}

// A part by descriptor: the descriptor sent, then ASDU 179 INF 100.
bool PideParteDescriptor(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t* tiempo, uint16_t numero,
                         const char* tipo, bool cancelable, std::vector<uint8_t>* datos, int* too) {
  // With no output vector the transfer still runs in full, into a local one, so the later code
  // needs no null checks.
  std::vector<uint8_t> propios;
  if (datos == nullptr) datos = &propios;
  datos->clear();
  DatosCom* dc = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &dc, &dir)) return false;
  if (tiempo == nullptr) {
    ASERCION_TEXTO(false, "fecha != NULL");
    return false;
  }
  uint8_t descriptor[TAM_DESCRIPTOR_PARTE];
  DescriptorParteOscilo(tiempo, numero, tipo, descriptor);
  if (!EnviaFicheroGenerico(sesion, equipo, kInfDescriptor, descriptor, sizeof descriptor, too, FUN_GLOBAL, false)) {
    return false;
  }
  // Left unset, as a part's: only what came is read.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[TAM_RESERVA_PARTE]);
  uint32_t recibidos = 0;
  // Must come before the request: the collector RecogeParteOsciloCP30 works during the exchange,
  // and respuesta_mala is read from the shared transfer state after it.
  IniciaRecepcionCP30();
  if (!procome_30s_peticion_datos_mono_multi_mensaje(dc, 179, VSQ_81, 179, dir, FUN_GLOBAL, kInfDescriptor, nullptr,
                                                     0, buffer.get(), TAM_RESERVA_PARTE, &recibidos,
                                                     RecogeParteOsciloCP30, 179, cancelable, 0)) {
    // too becomes 1 only when the device was lost; on other failures of this exchange it keeps the
    // value it had.
    if (too != nullptr && EquipoPerdido()) *too = 1;
    return false;
  }
  // A count of exactly one octet is the mark of a cancel, and it is tested only for cancelable
  // parts. The function returns true with datos empty, so callers must look at the size to tell a
  // cancel from a fetched part. This exit also skips the table request.
  if (cancelable && recibidos == 1) return true;  // cancelled by the user: nothing
  if (TransferenciaCP30().respuesta_mala) return RespuestaMala("Parte mal recogida", __FILE__, __LINE__);
  datos->assign(buffer.get(), buffer.get() + recibidos);
  PideTablaIgnorada(dc, dir);
  return true;
}

// Fetches a part in one exchange: the start time travels inside the ASDU 229 request, with inf
// choosing the part (0 for cfg, 1 for dat), so no descriptor is sent first. No collector is
// passed, hence the answer still has its length field in front and ExtraeParteA229 has to remove
// it. The reserve must be larger than that field.
bool PideParteA229(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t* tiempo, uint8_t inf, uint32_t reserva,
                   bool cancelable, std::vector<uint8_t>* datos, int* time_out) {
  std::vector<uint8_t> propios;
  if (datos == nullptr) datos = &propios;
  datos->clear();
  DatosCom* dc = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &dc, &dir)) return false;
  if (tiempo == nullptr) {
    ASERCION_TEXTO(false, "fecha != NULL");
    return false;
  }
  // Left unset: the reserve is megabytes, the answer fills it from the
  // start and only what came is read.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[reserva]);
  uint32_t recibidos = 0;
  if (!procome_30s_peticion_datos_mono_multi_mensaje(dc, 229, VSQ_81, kCotA229, dir, FUN_EQUIPO, inf, tiempo,
                                                     TAM_CP56TIME2A, buffer.get(), reserva, &recibidos, nullptr,
                                                     229, cancelable, 0)) {
    AnotaTimeOut(time_out);
    return false;
  }
  // Tested before the extraction, because a one-octet answer would otherwise be rejected as too
  // short to hold a length.
  if (cancelable && recibidos == 1) return true;
  if (!ExtraeParteA229(buffer.get(), recibidos, reserva, datos)) return false;
  PideTablaIgnorada(dc, dir);
  return true;
}

}  // namespace

// Asks for the list of records by either of two message types. Each type needs its own cause and
// expected answer type: type 123 is answered by 23, type 228 by 228. Another tipo_lista is refused
// before the line is used.
bool PideListaOscilosCP30(SESION_INT* sesion, PAR_EQ* equipo, int tipo_lista, std::vector<uint8_t>* lista,
                          int* time_out) {
  TrazaPrintf("PideListaOscilosCP30(%d)", tipo_lista);
  std::vector<uint8_t> propia;
  if (lista == nullptr) lista = &propia;
  lista->clear();
  uint8_t cot = 0;
  uint8_t esperado = 0;
  if (tipo_lista == LISTA_OSCILOS_A123) {
    cot = kCotLista123;
    esperado = 23;
  } else if (tipo_lista == LISTA_OSCILOS_A228) {
    cot = kCotLista228;
    esperado = 228;
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  DatosCom* dc = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &dc, &dir)) return false;
  std::vector<uint8_t> buffer(TAM_LISTA_OSCILOS);
  uint32_t recibidos = 0;
  IniciaRecepcionCP30();
  if (!procome_30s_peticion_datos_mono_multi_mensaje(dc, static_cast<uint8_t>(tipo_lista), VSQ_81, cot, dir,
                                                     FUN_EQUIPO, 0, nullptr, 0, buffer.data(), TAM_LISTA_OSCILOS,
                                                     &recibidos, RecogeListaOscilosCP30, esperado, false, 0)) {
    // A busy device is not an error here: the caller gets true and an empty list, and no time-out
    // is noted.
    if (EsOcupado()) return true;
    AnotaTimeOut(time_out);
    return false;
  }
  if (TransferenciaCP30().respuesta_mala) return RespuestaMala("Lista mal recogida", __FILE__, __LINE__);
  // The first collected octet is not part of the list, so 9 octets received give a list of 8. With
  // 0 or 1 received the list stays empty and the call still succeeds.
  if (recibidos > 1) lista->assign(buffer.begin() + 1, buffer.begin() + recibidos);
  PideTablaIgnorada(dc, dir);
  return true;
}

// Passing null restores the default text, so the stored pointer is never null and the order code
// can call it unchecked.
void PonTextoRespuestaOrdenOscilos(TextoRespuestaOrdenOscilos texto) {
  TextoRespuesta() = texto != nullptr ? texto : TextoCodigoSolo;
}

// Works in two steps: the list of records is sent as ASDU 150 (erase) or 152 (print), answered by
// the type one higher, 151 or 153; only if the device accepts it does an urgent ASDU 120 order
// carry out the action. When the list was accepted but the second step fails, the result is false
// with too at 0.
bool OrdenOscilosCP30_A150_A152(SESION_INT* sesion, PAR_EQ* equipo, int accion, const uint8_t* lista,
                                uint32_t longitud, int* too) {
  TrazaPrintf("OrdenOscilosCP30_A150_A152(%d, %u)", accion, longitud);
  uint8_t tipo = 0;
  uint8_t inf = 0;
  if (accion == ORDEN_OSCILOS_BORRA) {
    tipo = 150;
    inf = INF_ORDEN_BORRA_OSCILOS;
  } else if (accion == ORDEN_OSCILOS_IMPRIME) {
    tipo = 152;
    inf = INF_ORDEN_IMPRIME_OSCILOS;
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  // A null list is valid only with length 0; otherwise the producer would read through a null
  // pointer.
  if (lista == nullptr && longitud > 0) {
    ASERCION_TEXTO(false, "lista != NULL");
    return false;
  }
  DatosCom* dc = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &dc, &dir)) return false;
  IniciaEnvioCP30(longitud);
  // The producer only points at the caller's list, without owning it, so the list must stay alive
  // until the exchange below ends.
  PRODUCTOR_FICHERO productor;
  productor.datos = lista;
  productor.longitud = longitud;
  uint8_t respuesta[TAM_RESPUESTA_SIMPLE];
  int lng = 0;
  {
    // The longer message time-out is meant for the list transfer alone: the inner block ends the
    // life of this object before the urgent order is sent.
    TiempoAmpliado ampliado(&dc->t_mensaje, T_EXTRA_ENVIO_MS);
    // VSQ 0: each message's VSQ is its count of entries, from the producer.
    if (!procome_30s_envio_no_urgente_mono_multi_con_confirmacion(dc, tipo, 0, tipo, dir, FUN_EQUIPO, 0, &productor,
                                                                  ProduceOrdenOscilos, respuesta, sizeof respuesta,
                                                                  &lng, false, static_cast<uint8_t>(tipo + 1))) {
      if (too != nullptr && EquipoPerdido()) *too = 1;
      return false;
    }
  }
  // lng counts eight octets beyond the information stored in respuesta, so a value of 9 means that
  // one information octet came. At least one is needed because respuesta[0] is read next.
  const int n_info = lng - 8;
  if (n_info < 1) return RespuestaMala("Respuesta de orden sin TOO", __FILE__, __LINE__);
  const int too_rx = respuesta[0];
  // A refusal stops here, before the ASDU 120 order: the device's code goes to too and its text is
  // shown to the user.
  if (too_rx != TOO_ACEPTADO) {
    if (too != nullptr) *too = too_rx;
    MensajeFallo("%s", TextoRespuesta()(respuesta, static_cast<std::size_t>(n_info)).c_str());
    return false;
  }
  if (too != nullptr) *too = 0;
  const uint8_t orden[2] = {kDcoOrden, kRiiOrden};
  uint8_t cin[TAM_RESPUESTA_SIMPLE];
  int n_cin = 0;
  if (!procome_30s_envio_urgente_mono_con_confirmacion(dc, 120, VSQ_81, 120, dir, FUN_EQUIPO, inf, orden,
                                                       sizeof orden, cin, sizeof cin, &n_cin)) {
    return false;
  }
  // The verdict is the third octet, so a shorter answer cannot be judged. Zero there means the
  // order was accepted; any other value is traced and gives false, without a message.
  if (n_cin < 3) return RespuestaMala("Respuesta de orden sin CIN", __FILE__, __LINE__);
  if (cin[2] != 0) TrazaPrintf("CIN=%d", cin[2]);
  return cin[2] == 0;
}

// Layout: octets 0 and 1 hold the record number, 2 to 8 the start time, 9 to 11 the three letters
// of the part, and the rest is zero. The letters are copied without a terminator, so tipo needs
// exactly three readable characters.
void DescriptorParteOscilo(const uint8_t tiempo[TAM_CP56TIME2A], uint16_t numero, const char tipo[3],
                           uint8_t descriptor[TAM_DESCRIPTOR_PARTE]) {
  std::memset(descriptor, 0, TAM_DESCRIPTOR_PARTE);
  Escribe16(descriptor, numero);
  std::memcpy(descriptor + 2, tiempo, TAM_CP56TIME2A);
  std::memcpy(descriptor + 9, tipo, 3);
}

bool PideCfgOsciloCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                                   uint16_t numero, std::vector<uint8_t>* datos, int* too) {
  TrazaPrintf("PideCfgOsciloCP30_A179_INF100()");
  return PideParteDescriptor(sesion, equipo, tiempo, numero, "cfg", false, datos, too);
}

bool PideDatOsciloCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                                   uint16_t numero, std::vector<uint8_t>* datos, int* too) {
  TrazaPrintf("PideDatOsciloCP30_A179_INF100()");
  // Of the three descriptor parts only this one can be cancelled, so here true with empty datos
  // may mean that the user stopped it.
  return PideParteDescriptor(sesion, equipo, tiempo, numero, "dat", true, datos, too);
}

bool PideHdrOsciloCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                                   uint16_t numero, std::vector<uint8_t>* datos, int* too) {
  TrazaPrintf("PideHdrOsciloCP30_A179_INF100()");
  return PideParteDescriptor(sesion, equipo, tiempo, numero, "hdr", false, datos, too);
}

// Takes the part out of an answer made of a 32-bit length followed by the data. The length comes
// from the device, so it is checked against both the reserve and what really arrived before
// anything is copied. On failure parte is left empty.
bool ExtraeParteA229(const uint8_t* respuesta, uint32_t n, uint32_t reserva, std::vector<uint8_t>* parte) {
  parte->clear();
  if (n < kOctetosLongitud) return RespuestaMala("Parte sin longitud", __FILE__, __LINE__);
  const uint32_t longitud = Lee32(respuesta);
  // Both limits are written as subtractions on the known sizes: adding 4 to a length near the
  // 32-bit maximum would wrap round and pass the test. The check on n above keeps n - 4 from going
  // below zero.
  if (longitud > reserva - kOctetosLongitud) {
    TrazaPrintf("Longitud %u superior a la reservada %u", longitud, reserva - kOctetosLongitud);
    return RespuestaMala("Parte mayor que su reserva", __FILE__, __LINE__);
  }
  if (longitud > n - kOctetosLongitud) return RespuestaMala("Parte más larga que lo recibido", __FILE__, __LINE__);
  // Only the announced octets are kept. With n = 104 and a length of 96, octets 4 to 99 are copied
  // and the last four are ignored.
  parte->assign(respuesta + kOctetosLongitud, respuesta + kOctetosLongitud + longitud);
  return true;
}

bool PideCfgOsciloCP30_A229(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                            std::vector<uint8_t>* datos, int* time_out) {
  TrazaPrintf("PideCfgOsciloCP30_A229()");
  return PideParteA229(sesion, equipo, tiempo, 0, TAM_RESERVA_CFG_A229, false, datos, time_out);
}

bool PideDatOsciloCP30_A229(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                            std::vector<uint8_t>* datos, int* time_out) {
  TrazaPrintf("PideDatOsciloCP30_A229()");
  // INF 1 selects the data part, which has its own reserve and can be cancelled; the configuration
  // uses INF 0 and cannot.
  return PideParteA229(sesion, equipo, tiempo, 1, TAM_RESERVA_DAT_A229, true, datos, time_out);
}

namespace {

// A file the converter wrote: its octets, then it goes.
bool TomaFichero(const std::string& path, std::vector<uint8_t>* datos) {
  uint8_t* buffer = nullptr;
  std::size_t n = 0;
  const bool ok = LeeFicheroBinario(path.c_str(), &buffer, &n);
  if (ok && buffer != nullptr) datos->assign(buffer, buffer + n);
  LiberaMemoria(buffer);
  std::remove(path.c_str());
  return ok;
}

// The record file, whole or not at all.
bool EscribeRegistro(const std::string& path, const std::vector<uint8_t>& bytes) {
  return platform::ReplaceWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Swaps the last four characters, so path must end in a dot and three letters: "1700000000TK.osc"
// with ".cfg" becomes "1700000000TK.cfg". This is how the converter's output is found next to the
// record.
std::string ConExtensionOsc(const std::string& path, const char* extension) {
  return path.substr(0, path.size() - 4) + extension;
}

}  // namespace

std::string NombreRegistroOscilo(const std::string& carpeta, long long segundos) {
  // Two records fetched within a second must not share a file.
  for (int i = 0; i < 100000; ++i) {
    // The name is the time in seconds, moved forward while it is taken: if 1700000000TK.osc
    // exists, 1700000001TK.osc is tried next. The number may therefore be later than the real time
    // of the fetch.
    const std::filesystem::path p = std::filesystem::path(carpeta) / (std::to_string(segundos + i) + "TK.osc");
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return p.string();
  }
  return (std::filesystem::path(carpeta) / (std::to_string(segundos) + "TK.osc")).string();
}

// The oscillography folder, made when missing; false with the message when
// it cannot be.
bool CarpetaOscilos(std::string* carpeta) {
  // With no configuration loaded the path is taken as empty, which ends in the same message and
  // false as a folder that cannot be made.
  const TarsyCfg* cfg = ObtenTarsyCfg();
  *carpeta = cfg != nullptr ? cfg->GetPathOsc() : "";
  if (carpeta->empty() || !platform::MakeFolders(*carpeta)) {
    MensajeFallo(TraduceFormato("No se crea directorio de oscilos!!:%s"), carpeta->c_str());
    return false;
  }
  return true;
}

// Sends the XUM request, receives the record, saves it behind a header the converter understands,
// converts it to COMTRADE and returns the resulting files in memory. peticion must hold
// TAM_PETICION_OSCILO_XUM octets, and its octets 2 to 7 are used again for the file header. All
// the arguments are checked before the line is touched.
bool PideOsciloXUMCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const char* fecha_inicio,
                                   const char* fecha_disparo, const char* matricula, FICHEROS_OSCILO* ficheros,
                                   int* time_out, const uint8_t* peticion, int bytes_muestra, uint16_t frecuencia) {
  TrazaPrintf("PideOsciloXUMCP30_A179_INF100()");
  FICHEROS_OSCILO propios;
  if (ficheros == nullptr) ficheros = &propios;
  *ficheros = {};
  if (peticion == nullptr) {
    ASERCION_TEXTO(false, "p_pet_osc_XUM != NULL");
    return false;
  }
  if (fecha_disparo == nullptr) {
    ASERCION_TEXTO(false, "horaDisparo != NULL");
    return false;
  }
  // The converter reads both dates at fixed places: another length would
  // shift the record under them.
  if (fecha_inicio == nullptr || std::strlen(fecha_inicio) != TAM_FECHA_OSCILO_XUM ||
      std::strlen(fecha_disparo) != TAM_FECHA_OSCILO_XUM) {
    ASERCION_TEXTO(false, "strlen(cadena_fecha_hora) == 21");
    return false;
  }
  if (matricula == nullptr) {
    ASERCION_TEXTO(false, "matricula != NULL");
    return false;
  }
  DatosCom* dc = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &dc, &dir)) return false;
  int too = 0;
  if (!EnviaFicheroGenerico(sesion, equipo, kInfDescriptor, peticion, TAM_PETICION_OSCILO_XUM, &too, FUN_GLOBAL,
                            false)) {
    // Of the codes the sending can give, only 1 is passed on as a time-out; any other failure
    // returns false with time_out unchanged.
    if (time_out != nullptr && too == 1) *time_out = 1;
    return false;
  }
  // Left unset, as a part's: only what came is kept.
  std::unique_ptr<uint8_t[]> recepcion(new uint8_t[TAM_RESERVA_PARTE]);
  uint32_t recibidos = 0;
  if (!procome_30s_peticion_datos_mono_multi_mensaje(dc, 179, VSQ_81, 179, dir, FUN_GLOBAL, kInfDescriptor, nullptr,
                                                     0, recepcion.get(), TAM_RESERVA_PARTE, &recibidos,
                                                     RecogeSinPrimerOcteto, 179, true, bytes_muestra)) {
    AnotaTimeOut(time_out);
    return false;
  }
  // The .osc file is not created in this case, and ficheros stays empty although the result is
  // true.
  if (recibidos <= 1) return true;  // cancelled, or nothing kept
  const std::vector<uint8_t> registro(recepcion.get(), recepcion.get() + recibidos);
  // The record has been copied at its real size, so the large reception buffer is freed before the
  // file work and the conversion.
  recepcion.reset();

  std::string carpeta;
  if (!CarpetaOscilos(&carpeta)) return false;
  // Flags, channel mask and frequency, then the two dates and the record.
  const uint8_t cabecera[8] = {peticion[6], peticion[7], peticion[2], peticion[3], peticion[4], peticion[5],
                               static_cast<uint8_t>(frecuencia), static_cast<uint8_t>(frecuencia >> 8)};
  // The header is eight octets: request octets 6-7, 2-3 and 4-5 in that order, then the frequency
  // with its low octet first, so 5000 (0x1388) is stored as 0x88, 0x13. The dates follow without
  // terminators, which puts the record at offset 8 plus twice TAM_FECHA_OSCILO_XUM. The converter
  // depends on these positions.
  std::vector<uint8_t> fichero(cabecera, cabecera + sizeof cabecera);
  fichero.reserve(sizeof cabecera + 2 * TAM_FECHA_OSCILO_XUM + registro.size());
  fichero.insert(fichero.end(), fecha_inicio, fecha_inicio + TAM_FECHA_OSCILO_XUM);
  fichero.insert(fichero.end(), fecha_disparo, fecha_disparo + TAM_FECHA_OSCILO_XUM);
  fichero.insert(fichero.end(), registro.begin(), registro.end());
  // The record is on disk before the model is looked up, since the converters take a path. From
  // here on a failure returns false but leaves the .osc file in the folder, so the fetched record
  // is not lost.
  const std::string path = NombreRegistroOscilo(carpeta, static_cast<long long>(std::time(nullptr)));
  if (!EscribeRegistro(path, fichero)) {
    MensajeSoloLectura(path.c_str());
    return false;
  }

  // A model code with no sub-model where ObtenModeloOsc looks for one (the
  // XUM family's own, "QMA" from its second character) finds no row.
  MODELO_OSC modelo{0, 0, 0};
  ObtenModeloOsc(matricula, &modelo);
  INFO_MS* ms = BuscaInfoMs(&modelo);
  if (ms == nullptr) {
    TrazaPrintf("Sin información de oscilos del modelo %s: queda %s", matricula, path.c_str());
    return false;
  }
  // The second character of the plate is passed to the converter; a plate shorter than two
  // characters gives a zero character instead of a read past its end.
  const char codigo_nominal = std::strlen(matricula) > 1 ? matricula[1] : '\0';
  int convertido = 0;
  // InfoMsParam4 adjusts modelo only for the neutral converter, and it runs after BuscaInfoMs, so
  // the row in ms is the one found with the model as first obtained.
  if (modelo.mod == 3) {
    convertido = ConvierteOsciloXUMAComtrade(path.c_str(), ms, codigo_nominal);
  } else {
    InfoMsParam4(&modelo);
    convertido = ConvierteOsciloXUMAComtradeNeutro(path.c_str(), ms, codigo_nominal);
  }
  if (convertido == 0) return false;
  // Both go, even when the first cannot be read.
  const bool cfg_leido = TomaFichero(ConExtensionOsc(path, ".cfg"), &ficheros->cfg);
  const bool dat_leido = TomaFichero(ConExtensionOsc(path, ".dat"), &ficheros->dat);
  // The result is all or nothing: if either file could not be read, the one that was is thrown
  // away too.
  if (!cfg_leido || !dat_leido) {
    *ficheros = {};
    return false;
  }
  // The converter output is only cfg and dat; the hdr is a fixed text, copied without its
  // terminator.
  ficheros->hdr.assign(TEXTO_HDR_OSCILO_XUM, TEXTO_HDR_OSCILO_XUM + std::strlen(TEXTO_HDR_OSCILO_XUM));
  return true;
}

// Separates the PUQ record from its length field. An empty answer is valid and gives true with an
// empty registro, which the caller takes as no record.
bool ExtraeRegistroPUQ(const uint8_t* respuesta, uint32_t n, std::vector<uint8_t>* registro) {
  registro->clear();
  if (n == 0) return true;
  if (n < kOctetosLongitud) return RespuestaMala("Oscilo PUQ sin longitud", __FILE__, __LINE__);
  const uint32_t anunciada = Lee32(respuesta);
  if (anunciada > TAM_RESERVA_OSCILO_PUQ) {
    TrazaPrintf("PUQ: longitud leida en cabecera %lu superior a la reservada %d!!!",
                static_cast<unsigned long>(anunciada), static_cast<int>(TAM_RESERVA_OSCILO_PUQ));
    return false;
  }
  if (anunciada > n + kOctetosLongitud) {
    TrazaPrintf("PUQ: longitud leida en cabecera %lu superior a la recibida (+4) %d!!!",
                static_cast<unsigned long>(anunciada), static_cast<int>(n));
    return false;
  }
  if (anunciada != n - kOctetosLongitud) {
    TrazaPrintf("PUQ: longitud leida en cabecera %lu inferior a la recibida (+4) %d => oscilo incompleto",
                static_cast<unsigned long>(anunciada), static_cast<int>(n));
  }
  // The amount copied follows what was received, not the announced length: n = 104 gives 100
  // octets. An answer of just the four length octets gives an empty registro.
  registro->assign(respuesta + kOctetosLongitud, respuesta + n);
  return true;
}

// Fetches a PUQ record by its start time in a single exchange, saves it as a .osc file and builds
// the three COMTRADE contents from that file. ficheros is filled only when everything has
// succeeded.
bool PideOsciloPUQCP30_A179_INF102(SESION_INT* sesion, PAR_EQ* equipo, AjustesOsciloPUQ* ajustes, char modelo,
                                   int analogicos, int digitales, const uint8_t* hora_inicio,
                                   FICHEROS_OSCILO* ficheros, int* time_out) {
  TrazaPrintf("PideOsciloPUQCP30_A179_INF102()");
  FICHEROS_OSCILO propios;
  if (ficheros == nullptr) ficheros = &propios;
  *ficheros = {};
  if (hora_inicio == nullptr) {
    ASERCION_TEXTO(false, "horaInicio != NULL");
    return false;
  }
  DatosCom* dc = nullptr;
  uint8_t dir = 0;
  if (!Destino(sesion, equipo, &dc, &dir)) return false;
  // Left unset, as a part's: only what came is read.
  std::unique_ptr<uint8_t[]> respuesta(new uint8_t[TAM_RESERVA_OSCILO_PUQ]);
  uint32_t recibidos = 0;
  if (!procome_30s_peticion_datos_mono_multi_mensaje(dc, 179, VSQ_81, 179, dir, FUN_GLOBAL, 102, hora_inicio,
                                                     TAM_CP56TIME2A, respuesta.get(), TAM_RESERVA_OSCILO_PUQ,
                                                     &recibidos, nullptr, 179, true, 0)) {
    AnotaTimeOut(time_out);
    return false;
  }
  // Has to come before the extraction, where one octet would count as a record without its length.
  if (recibidos == 1) return true;  // cancelled by the user
  std::vector<uint8_t> registro;
  if (!ExtraeRegistroPUQ(respuesta.get(), recibidos, &registro)) return false;
  // Reached when the device sent nothing or only a length field: success without files, and
  // nothing is written to disk.
  if (registro.empty()) return true;

  std::string carpeta;
  if (!CarpetaOscilos(&carpeta)) return false;
  const std::string path = NombreRegistroOscilo(carpeta, static_cast<long long>(std::time(nullptr)));
  if (!EscribeRegistro(path, registro)) {
    MensajeSoloLectura(path.c_str());
    return false;
  }
  // A failed preparation leaves no scale: its currents would read as zero.
  double multiplicador = 0;
  std::string texto;
  // Must run before the generators: it supplies the text for the hdr and the multiplier for the
  // cfg. When it fails the .osc file stays on disk, and its path is traced.
  const int preparado = PreparaOsciloPUQ(ajustes, &multiplicador, &texto);
  if (preparado != 0) {
    TrazaPrintf("PreparaOsciloPUQ devuelve %d: queda %s", preparado, path.c_str());
    return false;
  }
  // The generators write into a local set, and the first one that fails stops the rest. The
  // caller's ficheros, emptied at the start, therefore never holds a partial result.
  FICHEROS_OSCILO f;
  if (GeneraHDRComtradePUQ(path.c_str(), &f.hdr, texto.c_str()) != 0 ||
      GeneraCFGComtradePUQ(path.c_str(), analogicos, digitales, &f.cfg, multiplicador, modelo) != 0 ||
      GeneraDATComtradePUQ(path.c_str(), analogicos, digitales, &f.dat) != 0) {
    return false;
  }
  *ficheros = std::move(f);
  return true;
}
