// The oscillography operations of the protocol object: the device's list of
// disturbance records as descriptors, one record as its COMTRADE files by the
// record kind the profile names, the orders that delete or print records and
// the sending of a record to the device.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "comms/oscilos_cp30.h"
#include "comms/perturbacion.h"
#include "comms/segmentos_cp30.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/conversor_osc.h"
#include "protocol/dato_ajuste.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/own_files.h"

static_assert(sizeof(CProtocoloP30::DESCRIPTOR_OSCILO) == 56);

namespace {

// The code reads octets 0 to 9 of such an entry: the number in 0 and 1, a flag octet in 2 and the
// time tag in 3 to 9.
constexpr int kEntradaA123 = 23;
// Two time tags of 7 octets, two 16-bit counts and a 32-bit float: 14 + 4 + 4 = 22.
constexpr int kEntradaA228 = 22;
// Record number, time tag and a closing zero: 2 + 7 + 1 = 10.
constexpr int kEntradaOrden = 10;
constexpr uint8_t kFunOscilos = 254;
constexpr uint8_t kInfEnviaCfg = 18;
constexpr uint8_t kInfEnviaDat = 19;
// What a record file sent to the device may hold behind its 32-bit length.
constexpr std::size_t kMaxFicheroOscilo = 4194300;
// The day of the week shares octet 4 of the tag with the day of the month, in the top three bits.
// Clearing them turns 0xB2 into 0x12, day 18.
constexpr uint8_t kDiaSemana = 0xE0;

// Notes a new code and hands on the value, code and details of the error already in the record, so
// the first cause is not lost. It has to run after the failing call has left its own code there.
void AnotaSobrePrevio(int codigo, int linea) {
  const ERROR_P30* e = ObtenErrorP30();
  AnotaErrorP30(codigo, linea, e->valor, e->codigo, e->detalle[1], e->detalle[2]);
}

void AnotaSobrePrevioTexto(int codigo, const char* texto, int linea) {
  const ERROR_P30* e = ObtenErrorP30();
  AnotaErrorP30Texto(codigo, texto, linea, e->valor, e->codigo, e->detalle[1], e->detalle[2]);
}

// A link time-out says more than the operation's own code.
void AnotaSalvoTimeOut(int codigo, int linea) {
  if (ObtenErrorP30()->codigo != ERR_NOCONEXION) AnotaSobrePrevio(codigo, linea);
}

// One description serves both directions: FechaLocal reads it from remote to local and FechaRemota
// from local to remote.
DEF_AJUSTE InfoHora() {
  DEF_AJUSTE info;
  info.IDTipoDatoLocal = ID_HORA;
  info.IDTipoDatoRemoto = ID_CP56TIME2A;
  info.tamanioajusteLocal = static_cast<int32_t>(TAM_FECHA_HORA);
  info.tamanioajusteRemoto = TAM_CP56TIME2A;
  return info;
}

// A device time tag in local form; zeros when it does not convert.
FECHA_HORA FechaLocal(const uint8_t* etiqueta) {
  FECHA_HORA f{};
  uint8_t copia[TAM_CP56TIME2A];
  std::memcpy(copia, etiqueta, sizeof copia);
  CDatoAjuste remoto;
  remoto.Apunta(copia, TAM_CP56TIME2A, ID_CP56TIME2A);
  remoto.valido = 1;
  CDatoAjuste local;
  local.valido = 1;
  // The sign is checked before the cast, since a negative size would turn into a huge unsigned
  // one.
  if (ConvertirRemoto2Local(&local, &remoto, InfoHora()) && local.datos != nullptr && local.tamanio >= 0) {
    LeeFechaHora(local.datos, static_cast<std::size_t>(local.tamanio), &f);
  }
  return f;
}

// A local date as a device time tag; zeros when it does not convert.
void FechaRemota(const FECHA_HORA& local, uint8_t remota[TAM_CP56TIME2A]) {
  std::memset(remota, 0, TAM_CP56TIME2A);
  uint8_t copia[TAM_FECHA_HORA];
  EscribeFechaHora(local, copia);
  CDatoAjuste origen;
  origen.Apunta(copia, static_cast<int32_t>(sizeof copia), ID_HORA);
  origen.valido = 1;
  CDatoAjuste destino;
  if (ConvertirLocal2Remoto(&origen, &destino, InfoHora()) && destino.datos != nullptr &&
      destino.tamanio >= TAM_CP56TIME2A) {
    std::memcpy(remota, destino.datos, TAM_CP56TIME2A);
  }
}

// Low octet first: 0x34 0x12 gives 0x1234.
uint16_t Lee16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The date of an XUM-kind record file: "%m/%d/%y,%H:%M:%S.%s" of a time tag;
// a tag that is no calendar time gives another length, which the service
// refuses.
std::string FechaXUM(const uint8_t* t) {
  FECHA_HORA f{};
  FechaBinariaAFecha(&f, t, TAM_CP56TIME2A);
  FECHA_HORA_REG reg{};
  FechaEquipoAMarcaTiempo(&reg, f);
  return FormateaFechaHora(reg, "%m/%d/%y,%H:%M:%S.%s");
}

// kNoAbre covers a read error halfway as well as a file that does not open.
enum class Lectura { kBien, kNoAbre, kGrande };

// Gives the whole file or nothing: with any result but kBien, datos comes back empty.
Lectura LeeFicheroOscilo(const std::string& path, std::vector<uint8_t>* datos) {
  datos->clear();
  std::FILE* f = platform::OpenRegularFileForReading(path.c_str(), "rb");
  if (f == nullptr) return Lectura::kNoAbre;
  uint8_t bloque[65536];
  Lectura r = Lectura::kBien;
  // Bounded by the largest file a send carries.
  for (;;) {
    const std::size_t n = std::fread(bloque, 1, sizeof bloque, f);
    // Tested before the block is added, so the vector never grows past the limit. A file of
    // exactly 4194300 octets still passes and makes 4194304 with the four length octets that
    // EnviaOscilo puts in front.
    if (datos->size() + n > kMaxFicheroOscilo) {
      r = Lectura::kGrande;
      break;
    }
    datos->insert(datos->end(), bloque, bloque + n);
    // A short block means the end or an error, and ferror tells them apart. A file of exactly
    // 65536 octets needs a second read, which gives 0.
    if (n < sizeof bloque) {
      if (std::ferror(f) != 0) r = Lectura::kNoAbre;
      break;
    }
  }
  std::fclose(f);
  if (r != Lectura::kBien) datos->clear();
  return r;
}

// The text goes without its terminating zero, as the contents of a file.
std::vector<uint8_t> TextoHdr() {
  const char* t = Traduce("Texto por defecto de HDR de oscilo");
  return std::vector<uint8_t>(t, t + std::strlen(t));
}


// Days since 1 January 1970 of a civil date, and back: the trigger time is
// the record time less a few milliseconds, borrowed through the calendar.
long long DiasDesdeEpoca(int anio, int mes, int dia) {
  // The year is taken to begin in March, so January and February belong to the year before and the
  // leap day comes last. Month lengths then follow one formula without a leap-year case.
  anio -= mes <= 2 ? 1 : 0;
  const long long era = (anio >= 0 ? anio : anio - 399) / 400;
  const long long ano_era = anio - era * 400;
  const long long dia_ano = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
  const long long dia_era = ano_era * 365 + ano_era / 4 - ano_era / 100 + dia_ano;
  // For 1 March 2000 the era is 5 and the day within it 0, so the result is 5 * 146097 - 719468 =
  // 11017.
  return era * 146097 + dia_era - 719468;
}

// Undoes DiasDesdeEpoca and must keep the same March-based count: 11017 gives era 5 and day 0,
// which comes back as 1 March 2000.
void FechaDeDias(long long z, int* anio, int* mes, int* dia) {
  z += 719468;
  // Division truncates towards zero, so negative values are shifted first to make the era round
  // down.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dia_era = z - era * 146097;
  const long long ano_era = (dia_era - dia_era / 1460 + dia_era / 36524 - dia_era / 146096) / 365;
  const long long dia_ano = dia_era - (365 * ano_era + ano_era / 4 - ano_era / 100);
  // Months counted from March: 0 is March, 9 is December, and 10 and 11 are January and February
  // of the next civil year.
  const long long mp = (5 * dia_ano + 2) / 153;
  *dia = static_cast<int>(dia_ano - (153 * mp + 2) / 5 + 1);
  *mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *anio = static_cast<int>(ano_era + era * 400 + (*mes <= 2 ? 1 : 0));
}

}  // namespace

// Turns the tag into milliseconds since 1970, takes menos_ms off and splits the result again, so a
// borrow runs through day, month and year. 00:00:00.010 on 1 January 2024 less 40 ms gives
// "31/12/2023,23:59:59.970000".
std::string CProtocoloP30::HoraComtradeOscilo(const uint8_t* t, int menos_ms) {
  // The first two octets count milliseconds within the minute, seconds included: 12345 is 12 s and
  // 345 ms.
  const int ms_min = Lee16(t);
  // The masks drop the flag bits that share octets with the fields, among them the day of the week
  // in octet 4. The year has two digits and is counted from 2000.
  long long ms = (DiasDesdeEpoca(2000 + (t[6] & 0x7F), t[5] & 0x0F, t[4] & 0x1F) * 86400000LL) +
                 (t[3] & 0x1F) * 3600000LL + (t[2] & 0x3F) * 60000LL + ms_min - menos_ms;
  // Rounds down for negative times too, so the rest left in ms lies between 0 and 86399999.
  const long long dias = ms >= 0 ? ms / 86400000LL : (ms - 86399999LL) / 86400000LL;
  ms -= dias * 86400000LL;
  int anio = 0, mes = 0, dia = 0;
  FechaDeDias(dias, &anio, &mes, &dia);
  char texto[48];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%04d,%02d:%02d:%02d.%06d", dia, mes, anio,
                static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                static_cast<int>(ms % 1000) * 1000);
  return texto;
}

namespace {

// A whole file of the temporary folder, its octets only: they are written
// as they are.
bool LeeComtrade(const std::filesystem::path& path, std::vector<uint8_t>* datos) {
  datos->clear();
  std::FILE* f = platform::OpenRegularFileForReading(path.string().c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t bloque[65536];
  std::size_t n = 0;
  // Bounded by the file's end.
  while ((n = std::fread(bloque, 1, sizeof bloque, f)) > 0) datos->insert(datos->end(), bloque, bloque + n);
  // The stream must be asked before fclose, which ends its life. After a read error datos keeps
  // what was read so far, unlike in LeeFicheroOscilo, and only the result tells.
  const bool bien = std::ferror(f) == 0;
  std::fclose(f);
  return bien;
}

// The record taken from the device, in the work folder.
const platform::WorkFileName kTrabajoOsc("prueba.osc");

// The disturbance-data transfer into "prueba.osc" of the temporary folder,
// then its COMTRADE pair. A transfer the device ends early gives true and an
// empty record.
bool RecogePerturbacion(SESION_INT* sesion, LOGICAL_DEVICE* ld, uint8_t dir, const uint8_t* hora, uint16_t numero,
                        FICHEROS_OSCILO* oscilo) {
  TextoEstado(-1, 1000, Traduce("Cabecera oscilo"));
  uint8_t datos[TAM_DATOS_FALTA] = {};
  // The selection comes before the data requests, and its answer supplies the header values read
  // from datos further down.
  if (!SeleccionaFaltaPerturbacion(sesion, dir, numero, datos)) {
    BorraTextoEstado();
    return false;
  }
  const TarsyCfg* configuracion = ObtenTarsyCfg();
  const std::filesystem::path carpeta = configuracion != nullptr ? configuracion->GetPathTmp() : "";
  // The record goes into a new copy that takes the work file's place once
  // whole: a transfer that stops leaves the old one as it was.
  platform::ReplacingWrite copia;
  // From here on each way out has to close f itself, and only the one that reaches Commit replaces
  // the work file.
  std::FILE* f = copia.Open((carpeta / kTrabajoOsc.pattern()).string()) >= 0 ? FlujoCopia(copia) : nullptr;
  if (f == nullptr) {
    BorraTextoEstado();
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return false;
  }
  CABECERA_OSC cabecera;
  cabecera.noc = datos[4];
  cabecera.noe = Lee16(datos + 5);
  cabecera.intervalo = Lee16(datos + 7);
  cabecera.frecuencia = FrecuenciaOsc(cabecera.intervalo);
  TextoEstado(-1, 1000, Traduce("Datos oscilo"));
  // A failure is only remembered here: the digital data are asked for in either case, and the
  // result counts later, before the analogue channels.
  const bool hay_datos = PideDatosPerturbacion(sesion, dir, numero, nullptr);
  TextoEstado(-1, 1000, Traduce("Datos digitales"));
  // Serves as a mark: if the value is still there after the digital data, no header has been
  // written yet.
  cabecera.n_marcas = MARCAS_DESCONOCIDAS;
  LISTA_MARCAS marcas;
  if (!PideDatosDigitalesPerturbacion(f, sesion, dir, numero, &cabecera, nullptr, &marcas)) {
    std::fclose(f);
    BorraTextoEstado();
    return false;
  }
  // The header must be in the file before the channels' samples, so it is written here with a
  // count of zero marks.
  if (cabecera.n_marcas == MARCAS_DESCONOCIDAS) {
    cabecera.n_marcas = 0;
    EscribeCabeceraOsc(f, cabecera);
  }
  CANAL_PERTURBACION canal;
  uint8_t acc = 0;
  // With hay_datos false the short circuit leaves the analogue channel unasked. This exit does not
  // commit the copy, so the previous work file stays.
  if (!hay_datos || !ReconoceCanalAnalogico(sesion, dir, numero, &acc, &canal, nullptr)) {
    std::fclose(f);
    BorraTextoEstado();
    return true;
  }
  if (ld == nullptr || ld->num_canales_oscilos <= 0 || ld->num_canales_oscilos >= 128) {
    std::fclose(f);
    BorraTextoEstado();
    AsercionFallida(__FILE__, __LINE__, "num_canales_oscilos > 0 && num_canales_oscilos < 128");
    return false;
  }
  // One buffer serves all channels in turn. canal keeps a bare pointer to it, so the vector must
  // not be resized or destroyed before the loop ends.
  std::vector<int16_t> muestras(CAPACIDAD_CANAL_OSC);
  canal.num_muestras = cabecera.noe;
  canal.capacidad = CAPACIDAD_CANAL_OSC;
  canal.muestras = muestras.data();
  canal.escribe = EscribeCanalOsc;
  // The check above lets through 1 to 127 channels, but at most 64 are asked for: a device with
  // 100 gives its first 64.
  const int n_canales = std::min<int>(ld->num_canales_oscilos, 64);
  for (int i = 0; i < n_canales; ++i) {
    CANAL_OSCILO& c = ld->canales_oscilos[i];
    char nombre[8];
    // Pads and cuts to exactly four characters: "IA" becomes "IA" and two blanks, and a longer
    // name loses its tail.
    std::snprintf(nombre, sizeof nombre, "%-4.4s", c.acro);
    char unidad[8];
    std::snprintf(unidad, sizeof unidad, "%-3s", "A");
    char texto[96];
    std::snprintf(texto, sizeof texto, "CA %d de %d, acc=%d", i + 1, n_canales, static_cast<int>(c.numero));
    TrazaComms(texto);
    TextoEstado(-1, 1000, texto);
    // canal is used again for each channel, so the count of the one before has to be cleared.
    canal.n_muestras = 0;
    // A channel that fails does not stop the transfer. Its recibido becomes 0 in ld, which the
    // COMTRADE conversion receives.
    c.recibido = PideCanalPerturbacion(f, sesion, dir, numero, static_cast<uint8_t>(c.numero), &canal, nombre,
                                       unidad)
                     ? 1
                     : 0;
  }
  // fclose goes first because it writes out what the stream still buffers; a commit before it
  // could put an incomplete file in place. If it fails, the short circuit skips the commit.
  if (std::fclose(f) != 0 || !copia.Commit()) {
    BorraTextoEstado();
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return false;
  }
  const std::string t1 = CProtocoloP30::HoraComtradeOscilo(hora, 0);
  // The second time lies before the tag by 33 ms for an interval up to 399 and by 40 ms from 400
  // on. The conversion takes this shifted time as its first argument and the unshifted one as its
  // second.
  const std::string t2 = CProtocoloP30::HoraComtradeOscilo(hora, cabecera.intervalo < 400 ? 33 : 40);
  TrazaPrintf("hora_arranque=%s", t1.c_str());
  TrazaPrintf("hora_disparo=%s", t2.c_str());
  TextoEstado(-1, 1000, Traduce("Paso a Comtrade"));
  const bool convertido = ConvierteOscAComtrade(t2.c_str(), t1.c_str(), ld);
  BorraTextoEstado();
  if (!convertido) return false;
  if (!LeeComtrade(carpeta / "prueba2.cfg", &oscilo->cfg)) {
    MensajeBox("%s", Traduce("No se puede abrir el fichero .CFG"));
    return false;
  }
  if (!LeeComtrade(carpeta / "prueba2.dat", &oscilo->dat)) {
    MensajeBox("%s", Traduce("No se puede abrir el fichero .DAT"));
    return false;
  }
  oscilo->hdr = TextoHdr();
  return true;
}

}  // namespace

// True with no descriptors means that the device has no records to list; on each failure the
// vector is empty as well, so the result must be looked at first.
bool CProtocoloP30::PideDescriptoresOscilos(const char* nombre, std::vector<DESCRIPTOR_OSCILO>* descriptores) {
  descriptores->clear();
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  DEF_AJUSTE info;
  if (!GetAjusteInfo(nombre, &info, __FILE__, __LINE__)) {
    AnotaSobrePrevio(ERR_FICHEROCP_NO_ENCONTRADO, __LINE__);
    return false;
  }
  if (info.TipoAjuste != claves_p30::TPOSCILO) {
    AnotaSobrePrevio(ERR_OSCILOCP_NO_ENCONTRADO, __LINE__);
    return false;
  }
  int tam_entrada = 0;
  if (info.numero3 == LISTA_OSCILOS_A123) {
    tam_entrada = kEntradaA123;
  } else if (info.numero3 == LISTA_OSCILOS_A228) {
    tam_entrada = kEntradaA228;
  } else {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    AnotaSobrePrevio(ERR_PETICIONDESCRIPTORESOSCILOS, __LINE__);
    return false;
  }
  std::vector<uint8_t> lista;
  // The call writes its code into the shared record, which AnotaSalvoTimeOut then reads to decide
  // whether a link time-out should stand.
  if (!PideListaOscilosCP30(p_sesion_, p_par_eq_, info.numero3, &lista, &ObtenErrorP30()->codigo)) {
    AnotaSalvoTimeOut(ERR_PETICIONDESCRIPTORESOSCILOS, __LINE__);
    return false;
  }
  if (lista.empty()) return true;
  // Only whole entries are accepted: 46 octets of the 23-octet kind are two records, while 47
  // refuse the whole list.
  if (lista.size() % static_cast<std::size_t>(tam_entrada) != 0) {
    AsercionFallida(__FILE__, __LINE__,
                    tam_entrada == kEntradaA123 ? "Longitud % sizeof (ListaOscilos) == 0"
                                                : "Longitud % sizeof (INFOOSCILOPPR0) == 0");
    AnotaSobrePrevio(ERR_PETICIONDESCRIPTORESOSCILOS, __LINE__);
    return false;
  }
  // Only an XUM device has its mains frequency read from the flag octet; for others
  // frecuencia_valida keeps its initial value.
  const bool xum = m_handle_LD != nullptr && m_handle_LD->tipo_equipo == TIPO_XUM;
  const std::size_t n = lista.size() / static_cast<std::size_t>(tam_entrada);
  descriptores->resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* e = lista.data() + i * static_cast<std::size_t>(tam_entrada);
    DESCRIPTOR_OSCILO& d = (*descriptores)[i];
    d = DESCRIPTOR_OSCILO{};
    if (tam_entrada == kEntradaA123) {
      d.numero = Lee16(e);
      d.fecha = FechaLocal(e + 3);
      // This list carries no trigger time. The record's date stands in for it, and the flag at 0
      // says so.
      d.horaDisparo = d.fecha;
      d.horaDisparo_valida = 0;
      if (xum) {
        d.frecuencia_valida = 1;
        // The top bit of the flag octet chooses: 0x80 gives 60 Hz, 0x7F gives 50 Hz.
        d.frecuencia = (e[2] & 0x80) != 0 ? 60.0f : 50.0f;
      }
    } else {
      // This kind has no record number, so numero keeps its initial value and the record is told
      // by its date.
      d.fecha = FechaLocal(e);
      d.horaDisparo = FechaLocal(e + 7);
      d.horaDisparo_valida = 1;
      d.num_analogicos = Lee16(e + 14);
      d.num_digitales = Lee16(e + 16);
      d.frecuencia_valida = 1;
      // Copied octet by octet because e + 18 need not be aligned for a float. The octets are taken
      // in the host's order, so the host must store floats as the device sends them.
      std::memcpy(&d.frecuencia, e + 18, sizeof d.frecuencia);
    }
  }
  return true;
}

// Sends one order for all the descriptors given, each as an entry of ten octets. The same list
// serves to print and to delete; accion tells the device call which is meant.
bool CProtocoloP30::OrdenOscilos(int accion, const std::vector<DESCRIPTOR_OSCILO>& descriptores) {
  std::vector<uint8_t> lista;
  lista.reserve(descriptores.size() * kEntradaOrden);
  for (const DESCRIPTOR_OSCILO& d : descriptores) {
    uint8_t t[TAM_CP56TIME2A];
    FechaRemota(d.fecha, t);
    // The list entry carries the date without its day of the week, as does the request for a
    // record of kind 180.
    t[4] &= static_cast<uint8_t>(~kDiaSemana);
    // Low octet first: record 258 goes out as 2 and 1.
    lista.push_back(static_cast<uint8_t>(d.numero));
    lista.push_back(static_cast<uint8_t>(d.numero >> 8));
    lista.insert(lista.end(), t, t + TAM_CP56TIME2A);
    lista.push_back(0);
  }
  if (OrdenOscilosCP30_A150_A152(p_sesion_, p_par_eq_, accion, lista.data(), static_cast<uint32_t>(lista.size()),
                                 &ObtenErrorP30()->codigo)) {
    return true;
  }
  // A link time-out keeps its own code, and the codes for printing or deleting are not put over
  // it.
  if (ObtenErrorP30()->codigo == ERR_NOCONEXION) return false;
  if (accion == kImprimeOscilos) {
    AnotaSobrePrevio(ERR_ORDENIMPRIMIROSCILOS, __LINE__);
  } else if (accion == kBorraOscilos) {
    AnotaSobrePrevio(ERR_ORDENBORRAROSCILOS, __LINE__);
  } else {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
  }
  return false;
}

// Checks link and profile, converts the descriptor's dates and lets RecogeOscilo fetch by the kind
// in numero1. True does not promise a record: if no .dat came, or the .cfg or .hdr is missing,
// oscilo comes back empty.
bool CProtocoloP30::PideOscilo(const char* nombre, uint8_t dir, const DESCRIPTOR_OSCILO& descriptor,
                               FICHEROS_OSCILO* oscilo, const uint8_t* peticion_xum, int bytes_muestra,
                               uint16_t frecuencia) {
  *oscilo = FICHEROS_OSCILO{};
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  DEF_AJUSTE info;
  if (!GetAjusteInfo(nombre, &info, __FILE__, __LINE__)) {
    AnotaSobrePrevio(ERR_FICHEROCP_NO_ENCONTRADO, __LINE__);
    return false;
  }
  if (info.TipoAjuste != claves_p30::TPOSCILO) {
    AnotaSobrePrevio(ERR_OSCILOCP_NO_ENCONTRADO, __LINE__);
    return false;
  }
  uint8_t hora[TAM_CP56TIME2A];
  FechaRemota(descriptor.fecha, hora);
  uint8_t disparo[TAM_CP56TIME2A];
  const uint8_t* p_disparo = nullptr;
  if (m_handle_LD != nullptr && m_handle_LD->tipo_equipo == TIPO_XUM) {
    // The 123 list leaves this flag at 0, so an XUM descriptor taken straight from it trips the
    // assertion until the caller has supplied the trigger time.
    if (descriptor.horaDisparo_valida == 0) AsercionFallida(__FILE__, __LINE__, "descriptor->horaDisparo_valida == true");
    FechaRemota(descriptor.horaDisparo, disparo);
    p_disparo = disparo;
  }
  // Collected apart and moved to the caller only when all three files are there, so a transfer
  // that fails halfway leaves no partial set in oscilo.
  FICHEROS_OSCILO recogido;
  int time_out = 0;
  if (!RecogeOscilo(info.numero1, dir, hora, p_disparo, descriptor, &recogido, &time_out, peticion_xum, bytes_muestra,
                    frecuencia)) {
    // The order counts: AnotaSalvoTimeOut looks at the code in the record at that moment, so the
    // lost link has to be noted before it.
    if (time_out == 1) AnotaSinConexion();
    AnotaSalvoTimeOut(ERR_PETICIONOSCILOS, __LINE__);
    return false;
  }
  if (recogido.dat.empty()) return true;
  if (recogido.cfg.empty() || recogido.hdr.empty()) {
    AsercionFallida(__FILE__, __LINE__,
                    "(longitud_DAT != 0) && (buffer_DAT != NULL) && (longitud_CFG != 0) && (buffer_CFG != NULL) && "
                    "(longitud_HDR != 0) && (buffer_HDR != NULL)");
    return true;
  }
  *oscilo = std::move(recogido);
  return true;
}

// Fetches a record in the way its kind asks for: 179 depends on the device type, 180 and 229 ask
// for the files one by one, and 24 builds them from the disturbance data. After a failure oscilo
// may hold some of the files, so the caller has to discard it.
bool CProtocoloP30::RecogeOscilo(int tipo_oscilo, uint8_t dir, const uint8_t* hora, const uint8_t* hora_disparo,
                                 const DESCRIPTOR_OSCILO& descriptor, FICHEROS_OSCILO* oscilo, int* time_out,
                                 const uint8_t* peticion_xum, int bytes_muestra, uint16_t frecuencia) {
  *oscilo = FICHEROS_OSCILO{};
  *time_out = 0;
  // -1 stands for a missing device; the branches of kind 179 read m_handle_LD only after a type
  // has matched.
  const int32_t tipo_equipo = m_handle_LD != nullptr ? m_handle_LD->tipo_equipo : -1;
  // The ready-made request and the sample size belong to kind 179 alone. With another kind they
  // trip the assertions and are not used.
  if (tipo_oscilo != 179) {
    if (peticion_xum != nullptr) AsercionFallida(__FILE__, __LINE__, "p_pet_osc_XUM == NULL");
    if (bytes_muestra != 0) AsercionFallida(__FILE__, __LINE__, "bytes_por_muestra == 0");
  }
  switch (tipo_oscilo) {
    case 179: {
      if (tipo_equipo == TIPO_XUM) {
        if (peticion_xum == nullptr) {
          AsercionFallida(__FILE__, __LINE__, "p_pet_osc_XUM != NULL");
          return false;
        }
        if (bytes_muestra == 0) {
          AsercionFallida(__FILE__, __LINE__, "bytes_por_muestra != 0");
          return false;
        }
        const std::string inicio = FechaXUM(hora);
        // Without a trigger tag the start date goes out in both places.
        const std::string disparo = FechaXUM(hora_disparo != nullptr ? hora_disparo : hora);
        TextoEstado(-1, 1000000, Traduce("Pet.osc.XUM"));
        TrazaComms("Collect XUM Oscillo");
        const bool bien = PideOsciloXUMCP30_A179_INF100(p_sesion_, p_par_eq_, inicio.c_str(), disparo.c_str(),
                                                        m_handle_LD->matricula_equipo, oscilo, time_out,
                                                        peticion_xum, bytes_muestra, frecuencia);
        TrazaComms("End XUM Oscillo");
        BorraTextoEstado();
        return bien;
      }
      if (tipo_equipo == TIPO_PUQ) {
        TextoEstado(-1, 13238, Traduce("Pet.osc.PUQ"));
        TrazaComms("Collect PUQ Oscillo");
        // Settings held by the object come first, then those of the source set with
        // FijaFuenteAjustesOsciloPUQ. If neither gives any, the request is made with a null
        // pointer.
        AjustesOsciloPUQ* ajustes = ajustes_puq_;
        if (ajustes == nullptr && FuenteAjustesPUQ() != nullptr) ajustes = FuenteAjustesPUQ()(m_handle_LD);
        const bool bien = PideOsciloPUQCP30_A179_INF102(
            p_sesion_, p_par_eq_, ajustes, m_handle_LD->matricula_equipo[3],
            static_cast<int>(descriptor.num_analogicos), static_cast<int>(descriptor.num_digitales), hora, oscilo,
            time_out);
        TrazaComms("End PUQ Oscillo");
        BorraTextoEstado();
        return bien;
      }
      AsercionFallida(__FILE__, __LINE__, "FALSE");
      return false;
    }
    case 180: {
      uint8_t t[TAM_CP56TIME2A];
      // The day of the week is cleared in a copy, since hora belongs to the caller.
      std::memcpy(t, hora, sizeof t);
      t[4] &= static_cast<uint8_t>(~kDiaSemana);
      TextoEstado(-1, 1000, Traduce("Pet.osc.dat"));
      TrazaComms("Collect DAT Oscillo");
      // The .dat is asked for first because an empty one means there is no record: the function
      // then ends with true and spares the other two requests.
      bool bien = PideDatOsciloCP30_A179_INF100(p_sesion_, p_par_eq_, t, descriptor.numero, &oscilo->dat, time_out);
      BorraTextoEstado();
      if (!bien) return false;
      if (oscilo->dat.empty()) return true;
      TextoEstado(-1, 1000, Traduce("Pet.osc.cfg"));
      TrazaComms("Collect DAT Oscillo");
      bien = PideCfgOsciloCP30_A179_INF100(p_sesion_, p_par_eq_, t, descriptor.numero, &oscilo->cfg, time_out);
      BorraTextoEstado();
      if (!bien) return false;
      TextoEstado(-1, 1000, Traduce("Pet.osc.hdr"));
      TrazaComms("Collect HDR Oscillo");
      bien = PideHdrOsciloCP30_A179_INF100(p_sesion_, p_par_eq_, t, descriptor.numero, &oscilo->hdr, time_out);
      BorraTextoEstado();
      return bien;
    }
    case 229: {
      TextoEstado(-1, 1000, Traduce("Pet.osc.dat"));
      TrazaComms("Collect DAT Oscillo");
      // Here the tag goes out whole, day of the week included, and it alone identifies the record.
      // No .hdr is requested; the default text takes its place.
      bool bien = PideDatOsciloCP30_A229(p_sesion_, p_par_eq_, hora, &oscilo->dat, time_out);
      BorraTextoEstado();
      if (!bien) return false;
      if (oscilo->dat.empty()) return true;
      TextoEstado(-1, 1000, Traduce("Pet.osc.cfg"));
      TrazaComms("Collect CFG Oscillo");
      bien = PideCfgOsciloCP30_A229(p_sesion_, p_par_eq_, hora, &oscilo->cfg, time_out);
      BorraTextoEstado();
      if (!bien) return false;
      oscilo->hdr = TextoHdr();
      return true;
    }
    case 24:
      // This way does not touch time_out, which stays 0, so PideOscilo does not note a lost link
      // on its account.
      return RecogePerturbacion(p_sesion_, m_handle_LD, dir, hora, descriptor.numero, oscilo);
    default:
      AsercionFallida(__FILE__, __LINE__, "FALSE");
      return false;
  }
}

// Sends base.cfg and then base.dat, stopping at the first failure. The .dat is not read until the
// .cfg has gone out, so when it cannot be read the device has already received the .cfg.
bool CProtocoloP30::EnviaOscilo(const char* base) {
  const char* textos[2] = {"ERR_OSCILOCFG", "ERR_OSCILODAT"};
  const char* extensiones[2] = {".cfg", ".dat"};
  const uint8_t infs[2] = {kInfEnviaCfg, kInfEnviaDat};
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> fichero;
    if (LeeFicheroOscilo(std::string(base) + extensiones[i], &fichero) != Lectura::kBien) {
      AsercionFallida(__FILE__, __LINE__, "fp != NULL");
      return false;
    }
    if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
    std::vector<uint8_t> envio(4 + fichero.size());
    // Fits 32 bits because LeeFicheroOscilo refuses anything above 4194300 octets.
    const uint32_t n = static_cast<uint32_t>(fichero.size());
    // The length goes low octet first and does not count its own four octets: a file of 300 starts
    // with 44, 1, 0, 0.
    for (int k = 0; k < 4; ++k) envio[static_cast<std::size_t>(k)] = static_cast<uint8_t>(n >> (8 * k));
    if (!fichero.empty()) std::memcpy(envio.data() + 4, fichero.data(), fichero.size());
    if (i == 0) {
      TextoEstado(-1, 1000, Traduce("Env.osc.cfg"));
    } else {
      TextoEstado(-1, static_cast<int>(envio.size()), Traduce("Env.osc.dat"));
    }
    const bool bien = ::EnviaFicheroGenerico(p_sesion_, p_par_eq_, infs[i], envio.data(),
                                             static_cast<uint32_t>(envio.size()), &ObtenErrorP30()->codigo,
                                             kFunOscilos, i == 1);
    BorraTextoEstado();
    if (!bien) {
      // The text tells which of the two files failed, as the code is the same for both.
      if (ObtenErrorP30()->codigo != ERR_NOCONEXION) AnotaSobrePrevioTexto(ERR_ENVIOOSCILO, textos[i], __LINE__);
      return false;
    }
  }
  return true;
}

// Holds the one source shared by all protocol objects. Being a static inside the function, it is
// ready at the first call, even one made while other globals are still being built.
CProtocoloP30::FuenteAjustesOsciloPUQ& CProtocoloP30::FuenteAjustesPUQ() {
  static FuenteAjustesOsciloPUQ fuente = nullptr;
  return fuente;
}

// Replaces the source set before; a null pointer takes it away. RecogeOscilo asks for it anew at
// each PUQ record for which the object holds no settings.
void CProtocoloP30::FijaFuenteAjustesOsciloPUQ(FuenteAjustesOsciloPUQ fuente) {
  FuenteAjustesPUQ() = fuente;
}
