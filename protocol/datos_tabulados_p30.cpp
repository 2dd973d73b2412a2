/*
 * Turns the tabulated-data section of a profile into record definitions, then uses them to decode
 * what a device answers. A definition gives a table its INF and, for each element, the type, size
 * and octet position inside a record. The profile text passes through a scratch file to the field
 * reader, and the resulting list is kept in the protocol object, so the profile must be loaded
 * before a request can be made. A request finds its table by acronym, asks the device by INF, cuts
 * the answer into records of equal length and converts the requested elements of each record into
 * a row.
 */
#include "protocol/datos_tabulados_p30.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/validadores.h"
#include "model/fechas.h"
#include "model/valores_estado.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/tablas_p30.h"
#include "platform/replace_destination.h"
#include "platform/open_for_writing.h"
#include "platform/own_files.h"

namespace {

// Room of a text field of the definitions, terminator included.
constexpr std::size_t kTamCampoDT = 1024;
// Acronyms are cleaned to at most 99 characters before they are cut to 95.
constexpr int kTamLimpiezaDT = 100;
// A fixed name is enough, because the folder around it is created anew for each reading.
constexpr const char* kNombreTemporal = "tem_DTs.txt";
// The private folder the file is written in, in the work folder.
const platform::WorkFileName kCarpetaTemporal("tem_DTs_*");

// A field cleaned and kept to the room of an acronym.
void CopiaAcronimo(char (&destino)[kTamAcronimoDT], const std::string& campo) {
  // The cleaning works in place, so it gets a copy. The copy is then read as a C string, so a
  // terminator left earlier by the cleaning ends the acronym there.
  std::string limpio = campo;
  LimpiaCadena(kTamLimpiezaDT, limpio.data());
  std::snprintf(destino, sizeof destino, "%.*s", static_cast<int>(sizeof destino - 1), limpio.c_str());
}

// The length is bounded by the field's room, so an array filled to its last character is not read
// past its end. A null name becomes an empty view, which equals an empty acronym.
std::string_view Acronimo(const char* a, std::size_t tam) {
  return a == nullptr ? std::string_view{} : std::string_view(a, strnlen(a, tam));
}

// One element takes four fields: acronym, local type, device type and position in the record, the
// last one ending the line. The first field that fails is reported and stops the reading, leaving
// the element partly filled.
bool LeeElemento(CFlujoTexto& f, int& linea, int& campo, ELEM_DT_PRC* e) {
  std::string texto;
  if (!LeeCampoTexto(f, texto, kTamCampoDT, linea, campo, MODO_SEPARADOR)) {
    MensajeBox("acro_elem_DT datos tabulados(procome)?");
    return false;
  }
  CopiaAcronimo(e->acro_elem_DT, texto);
  if (!LeeCampoTexto(f, texto, kTamCampoDT, linea, campo, MODO_SEPARADOR)) {
    MensajeBox("IDTipoDatoLocal datos tabulados(procome)?");
    return false;
  }
  // The type's size is what tells whether the text was recognised: -1 there rejects the element,
  // whatever code was returned.
  e->IDTipoDatoLocal = claves_p30::DameTipoDato(texto, &e->tamanioLocal);
  if (e->tamanioLocal == -1) {
    MensajeBox("IDTipoDatoLocal datos tabulados(procome), acro=%s", e->acro_elem_DT);
    return false;
  }
  if (!LeeCampoTexto(f, texto, kTamCampoDT, linea, campo, MODO_SEPARADOR)) {
    MensajeBox("IDTipoDatoLocal datos tabulados(procome)?, acro=%s", e->acro_elem_DT);
    return false;
  }
  e->IDTipoDatoRemoto = claves_p30::DameTipoDato(texto, &e->tamanioRemoto);
  if (e->tamanioRemoto == -1) {
    MensajeBox("IDTipoDatoRemoto datos tabulados(procome)?, acro=%s", e->acro_elem_DT);
    return false;
  }
  if (!LeeCampoEntero(f, e->posic_comms, 0, 255, linea, campo, MODO_SIGUIENTE_LINEA)) {
    MensajeBox("posic_comms datos tabulados(procome)?");
    return false;
  }
  return true;
}

// Reads a heading of acronym, INF and element count, then exactly that many elements. The count
// must be at least 1, so a table without elements is refused.
bool LeeDefinicion(CFlujoTexto& f, int& linea, int& campo, DT_PRC* d) {
  std::string texto;
  if (!LeeCampoTexto(f, texto, kTamCampoDT, linea, campo, MODO_SEPARADOR)) {
    MensajeBox("acro_DT datos tabulados(procome)?");
    return false;
  }
  CopiaAcronimo(d->acro_DT, texto);
  // Read into a 32-bit variable as the field reader needs; the 0 to 255 range makes the later
  // narrowing to one octet lossless.
  int32_t inf = 0;
  if (!LeeCampoEntero(f, inf, 0, 255, linea, campo, MODO_SEPARADOR)) {
    MensajeBox("INF datos tabulados(procome)?");
    return false;
  }
  d->INF = static_cast<uint8_t>(inf);
  if (!LeeCampoEntero(f, d->num_elems, 1, kMaxElemsDatoTabuladoP30, linea, campo, MODO_SIGUIENTE_LINEA)) {
    MensajeBox("num_elems datos tabulados(procome)?");
    return false;
  }
  d->longitud_registro = 0;
  d->elems.assign(static_cast<std::size_t>(d->num_elems), ELEM_DT_PRC{});
  for (ELEM_DT_PRC& e : d->elems) {
    if (!LeeElemento(f, linea, campo, &e)) return false;
    // A device size of any count still gives a length a 32-bit number holds.
    const int64_t fin = int64_t{e.posic_comms} + e.tamanioRemoto;
    // The record length is the furthest end of its elements, not the sum of their sizes, so gaps
    // and any order are allowed. Elements of 7 octets at 0 and 2 octets at 10 give max(7, 12) =
    // 12, not 9.
    d->longitud_registro = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(d->longitud_registro, fin),
                                                                  INT32_MAX));
  }
  return true;
}

// The temporary folder (the system's when no configuration is installed);
// empty when there is none.
std::string CarpetaTemporal() {
  // A configuration with an empty temporary path counts as none, and the system's folder is used
  // instead.
  if (const TarsyCfg* cfg = ObtenTarsyCfg(); cfg != nullptr && cfg->GetPathTmp()[0] != '\0') return cfg->GetPathTmp();
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::string() : base.string();
}

// A private folder of its own in the temporary folder, made through the
// doors (a work folder another user's link leads to is not the program's);
// empty when it cannot be made.
std::string CarpetaPrivada(const std::string& base) {
  if (base.empty()) return {};
  std::string prefijo = kCarpetaTemporal.pattern();
  prefijo.pop_back();  // the '*' the name's own characters take
  std::string hecha;
  int error = 0;
  // The last argument asks for a folder instead of a file. The descriptor is of no further use and
  // is closed; only the path is handed back, and the caller has to remove the folder.
  const int fd = platform::MakeUniqueFile(base, prefijo, "", &hecha, &error, true);
  // No name was created, so the failure is noted against the folder that should have held it.
  if (fd < 0) {
    AnotaFalloEscrituraFichero(base, error);
    return {};
  }
  ::close(fd);
  return hecha;
}

// A scratch file that cannot be written is noted, by its own name, so
// that a command failing for it says which file and why.
bool EscribeFichero(const std::string& path, const std::string& texto) {
  int error = 0;
  if (platform::ReplaceWholeFile(path, texto, &error)) return true;
  AnotaFalloEscrituraFichero(path, error);
  return false;
}

// The octets a local value holds, none when it points nowhere.
std::size_t OctetosLocales(const CDatoAjuste& d) {
  // A released value has tamanio -1, which would become a huge count if cast to an unsigned size.
  return d.datos == nullptr || d.tamanio < 0 ? 0 : static_cast<std::size_t>(d.tamanio);
}

// The first n octets of a local value, zero where it holds fewer.
template <std::size_t N>
std::array<uint8_t, N> Primeros(const CDatoAjuste& d) {
  std::array<uint8_t, N> r{};
  // The copy is limited by both sides: a local value of 1 octet read as 2 gives that octet
  // followed by 0, and one of 8 read as 4 gives its first 4.
  const std::size_t k = std::min(N, OctetosLocales(d));
  if (k > 0) std::memcpy(r.data(), d.datos, k);
  return r;
}

// A requested element with the table's definition of it, as a conversion
// takes it.
struct ElementoPedido {
  int32_t tipo = 0;
  // Null when the table has no such element. Otherwise it points into the definition's own list,
  // which must stay unchanged while the rows are built.
  const ELEM_DT_PRC* def = nullptr;
  DEF_AJUSTE info;
};

bool TipoValido(int32_t tipo) {
  return tipo >= 0 && tipo <= 4;
}

// The value of one element of one record.
VALOR_DT Valor(const ElementoPedido& e, const uint8_t* registro, uint32_t les, const LOGICAL_DEVICE* ld) {
  VALOR_DT v;
  if (e.def == nullptr) return v;
  // Added in 64 bits, since a position of up to 255 plus a large device size could overflow 32.
  // With records of 9 octets, an element of 2 at position 7 ends at 9 and is read; at position 8
  // it would end at 10 and is left at 0.
  const int64_t inicio = e.def->posic_comms;
  const int64_t tam = e.def->tamanioRemoto;
  // Nothing beyond this record is read: the element is then 0.
  if (tam < 1 || inicio + tam > les) return v;
  // The element fits this buffer only because FilasDatosTabuladosP30 has already refused records
  // longer than kMaxLongitudRegistroDT; any other caller must ensure the same.
  std::array<uint8_t, kMaxLongitudRegistroDT> octetos{};
  std::memcpy(octetos.data(), registro + inicio, static_cast<std::size_t>(tam));
  CDatoAjuste remoto;
  // The value only borrows the array, so the array is declared first and outlives it, and the
  // destructor frees nothing.
  remoto.Apunta(octetos.data(), static_cast<int32_t>(tam), e.def->IDTipoDatoRemoto);
  CDatoAjuste local;
  // A failed conversion is reported but does not stop the row: the value is built from whatever
  // the local form holds, with zeros for the rest.
  if (!ConvertirRemoto2Local(&local, &remoto, e.info)) ASERCION_TEXTO(false, "FALSE");
  switch (e.tipo) {
    // A date is unpacked from its local octets and packed again in the register form, which is the
    // one the row stores.
    case 0: {
      const std::array<uint8_t, TAM_FECHA_HORA> b = Primeros<TAM_FECHA_HORA>(local);
      FECHA_HORA f{};
      LeeFechaHora(b.data(), b.size(), &f);
      FECHA_HORA_REG r{};
      FechaAFechaRegistro(&r, f);
      EscribeFechaHoraReg(r, v.octetos);
      break;
    }
    // The 16-bit magnitude number is translated from the device's numbering to the local one for
    // the given device, and stored widened to 32 bits.
    case 1: {
      const std::array<uint8_t, 2> b = Primeros<2>(local);
      Escribe32(v.octetos, static_cast<uint32_t>(NumMagnitudRemotoALocal(Lee16(b.data()), ld)));
      break;
    }
    case 2: {
      const std::array<uint8_t, 2> b = Primeros<2>(local);
      std::memcpy(v.octetos, b.data(), b.size());
      break;
    }
    // Types 3 and 4 both keep the first four octets unchanged. Other numbers do not get here,
    // because the caller checks TipoValido first.
    default: {
      const std::array<uint8_t, 4> b = Primeros<4>(local);
      std::memcpy(v.octetos, b.data(), b.size());
      break;
    }
  }
  return v;
}

}  // namespace

// The definitions are read into a list of their own and swapped in only once all are complete, so
// a failure halfway leaves the caller's list as it was.
bool LeeDatosTabuladosP30(CFlujoTexto& f, std::vector<DT_PRC>* defs) {
  int linea = 1;
  int campo = 1;
  if (!SaltaHastaDatoOAviso(f, linea, SALTO_INICIO_LINEA, campo)) return false;
  std::string texto;
  if (!LeeCampoTexto(f, texto, kTamCampoDT, linea, campo, MODO_SIGUIENTE_LINEA)) {
    MensajeBox("comienzo datos tabulados(procome)?");
    return false;
  }
  int32_t n = 0;
  std::vector<DT_PRC> leidas;
  // The count was read as text so that a section without one is not an error: "fin" is no number,
  // so the list stays empty and the reading succeeds.
  if (CogeEntero(texto.c_str(), n, 0, kMaxDatosTabuladosP30, 1, false)) {
    leidas.resize(static_cast<std::size_t>(n));
    for (DT_PRC& d : leidas) {
      if (!LeeDefinicion(f, linea, campo, &d)) return false;
    }
  }
  // With a null destination the text is still read through and checked, but nothing is kept.
  if (defs != nullptr) defs->swap(leidas);
  return true;
}

bool LeeDatosTabuladosTextoP30(std::string_view texto, std::vector<DT_PRC>* defs) {
  // The closing lines give the last field its line end and a count to read
  // when the profile has no tabulated data at all.
  std::string contenido = "\n\n";
  contenido.append(texto);
  contenido += "\n\nfin\n\nfin\n\n";
  const std::string base = CarpetaTemporal();
  const std::string carpeta = CarpetaPrivada(base);
  const std::string path = carpeta.empty() ? std::string() : carpeta + "/" + kNombreTemporal;
  CFlujoTexto f;
  // Each step runs only if the one before succeeded, so the stream is never opened on a file that
  // was not fully written.
  const bool abierto = !carpeta.empty() && EscribeFichero(path, contenido) && f.Abre(path);
  // Removed at once, whether or not it opened, so no later return can leave it behind; on POSIX
  // systems an open file stays readable after its name is gone. The file goes first because rmdir
  // takes only an empty folder.
  if (!carpeta.empty()) {
    ::unlink(path.c_str());
    ::rmdir(carpeta.c_str());
  }
  if (!abierto) {
    ASERCION_TEXTO(false, "f_temp != NULL");
    return false;
  }
  return LeeDatosTabuladosP30(f, defs);
}

// Returns the first match, or null. The pointer leads into the list and is lost when the list is
// replaced, as loading another profile does.
const DT_PRC* BuscaDatoTabuladoP30(const std::vector<DT_PRC>& defs, const char* acro_DT) {
  const std::string_view a = Acronimo(acro_DT, kTamAcronimoDT);
  for (const DT_PRC& d : defs) {
    if (Acronimo(d.acro_DT, sizeof d.acro_DT) == a) return &d;
  }
  return nullptr;
}

const ELEM_DT_PRC* BuscaElemDatoTabuladoP30(const DT_PRC& def, const char* acro_elem_DT) {
  const std::string_view a = Acronimo(acro_elem_DT, kTamAcronimoDT);
  for (const ELEM_DT_PRC& e : def.elems) {
    if (Acronimo(e.acro_elem_DT, sizeof e.acro_elem_DT) == a) return &e;
  }
  return nullptr;
}

// Builds one row per record, with the values in the order of the request's elements. An empty
// answer returns sin_cambios and a bad length longitud_mala, both without touching the rows
// already in filas.
RESULTADO_FILAS_DT FilasDatosTabuladosP30(const DT_PRC& def, TABLA_DT* peticion, const LOGICAL_DEVICE* ld,
                                          uint32_t les, const uint8_t* datos, std::size_t longitud,
                                          std::vector<reg_y_selec>* filas) {
  if (longitud == 0 || les == 0 || datos == nullptr) return RESULTADO_FILAS_DT::sin_cambios;
  // The answer must be a whole number of records: with records of 9 octets, 27 gives 3 rows and 28
  // is refused. A record shorter than the definition is accepted, and the elements beyond its end
  // come out as 0; a longer one is refused.
  if (longitud % les != 0 || les > static_cast<uint32_t>(std::max(def.longitud_registro, 0)) ||
      les > static_cast<uint32_t>(kMaxLongitudRegistroDT)) {
    return RESULTADO_FILAS_DT::longitud_mala;
  }
  // The request's elements are looked up once for every record.
  const int32_t n_pedidos =
      peticion == nullptr || peticion->p_elems == nullptr ? 0 : std::max(peticion->num_elems, 0);
  std::vector<ElementoPedido> pedidos(static_cast<std::size_t>(n_pedidos));
  for (int32_t j = 0; j < n_pedidos; ++j) {
    const ELEM_DT& pedido = peticion->p_elems[j];
    ElementoPedido& e = pedidos[static_cast<std::size_t>(j)];
    e.tipo = pedido.tipo;
    e.def = BuscaElemDatoTabuladoP30(def, pedido.acro_elem_DT);
    // An unknown element is reported but keeps its place, so value j of a row still belongs to
    // element j of the request.
    if (e.def == nullptr) {
      ASERCION_TEXTO(false, "FALSE");
      ASERCION_TEXTO(false, "p_elem_DT_prc != NULL");
      continue;
    }
    e.info.IDTipoDatoLocal = e.def->IDTipoDatoLocal;
    e.info.IDTipoDatoRemoto = e.def->IDTipoDatoRemoto;
    e.info.tamanioajusteRemoto = e.def->tamanioRemoto;
    // A value keeps at most 20 octets of its local form: more room than a
    // device record has is never needed.
    e.info.tamanioajusteLocal = std::min(e.def->tamanioLocal, kMaxLongitudRegistroDT);
  }
  if (filas == nullptr) return RESULTADO_FILAS_DT::filas;
  filas->clear();
  filas->reserve(longitud / les);
  std::size_t offset = 0;
  for (; offset + les <= longitud; offset += les) {
    reg_y_selec fila;
    fila.r_DT.reserve(pedidos.size());
    for (const ElementoPedido& e : pedidos) {
      // The types are the same for every record, so a bad one already stops the first record, when
      // filas has been cleared and holds no rows.
      if (!TipoValido(e.tipo)) {
        ASERCION_TEXTO(false, "FALSE");
        return RESULTADO_FILAS_DT::tipo_malo;
      }
      fila.r_DT.push_back(Valor(e, datos + offset, les, ld));
    }
    // The two marks are set together as one 16-bit word of value 1.
    fila.seleccionado = 1;
    fila.guardado = 0;
    // The row points back at the request without copying it, so the request must outlive the rows.
    fila.p_contenedor = peticion;
    filas->push_back(std::move(fila));
  }
  ASERCION_TEXTO(offset == longitud, "offset == (int)Longitud");
  return RESULTADO_FILAS_DT::filas;
}

// Replaces the whole list of definitions; if the text cannot be read, the previous list stays in
// force.
bool CProtocoloP30::LeerDatosTabuladosdePerfil(std::string_view texto) {
  AmbitoTraza ambito("CProtocoloP30::LeerDatosTabuladosdePerfil");
  return LeeDatosTabuladosTextoP30(texto, &datos_tabulados_);
}

const DT_PRC* CProtocoloP30::BuscaDatoTabulado(const char* acro_DT) const {
  const DT_PRC* d = BuscaDatoTabuladoP30(datos_tabulados_, acro_DT);
  ASERCION_TEXTO(d != nullptr, "FALSE");
  return d;
}

// The acronym must appear exactly once. Lookups take the first match, so a duplicate would hide
// the later definition; none or several are both shown to the user with the count.
bool CProtocoloP30::ExisteDatoTabulado(const char* acro_DT) const {
  const std::string_view a = Acronimo(acro_DT, kTamAcronimoDT);
  int veces = 0;
  for (const DT_PRC& d : datos_tabulados_) {
    if (Acronimo(d.acro_DT, sizeof d.acro_DT) == a) ++veces;
  }
  if (veces == 1) return true;
  MensajeBox("n_veces=%d, acro_DT=%s", veces, std::string(a).c_str());
  return false;
}

// An unknown table gives false without a message, while an element missing or repeated inside a
// known table is shown with its count.
bool CProtocoloP30::ExisteElemDatoTabulado(const char* acro_DT, const char* acro_elem_DT) const {
  const DT_PRC* d = BuscaDatoTabuladoP30(datos_tabulados_, acro_DT);
  if (d == nullptr) return false;
  const std::string_view e = Acronimo(acro_elem_DT, kTamAcronimoDT);
  int veces = 0;
  for (const ELEM_DT_PRC& x : d->elems) {
    if (Acronimo(x.acro_elem_DT, sizeof x.acro_elem_DT) == e) ++veces;
  }
  if (veces == 1) return true;
  MensajeBox("n_veces=%d, acro_DT=%s, acro_elem_DT=%s", veces, d->acro_DT, std::string(e).c_str());
  return false;
}

bool CProtocoloP30::PideDatosTabuladosCP30(uint8_t selector, uint8_t inf, const uint8_t* tiempo1,
                                           const uint8_t* tiempo2, uint8_t* formato, uint8_t* les,
                                           std::vector<uint8_t>* datos, int* error) {
  return PideDatosTabuladosCP30_A078(p_sesion_, p_par_eq_, selector, inf, tiempo1, tiempo2, formato, les, datos,
                                     error);
}

// Checks the connection and the profile, finds the definition, asks the device and hands the
// answer over to be split into rows. The first argument is not used.
bool CProtocoloP30::PideDatosTabulados(uint8_t /*dir*/, TABLA_DT* peticion, std::vector<reg_y_selec>* filas) {
  TrazaPrintf("CProtocoloP30::PideDatosTabulados()");
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  if (peticion == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  const DT_PRC* def = BuscaDatoTabulado(peticion->acro_DT);
  if (def == nullptr) return false;

  static constexpr uint8_t kTodos = 133;
  const uint8_t cero[TAM_CP56TIME2A] = {};
  uint8_t formato = 0;
  uint8_t les = 0;
  std::vector<uint8_t> datos;
  int error = 0;
  if (!PideDatosTabuladosCP30(kTodos, def->INF, cero, cero, &formato, &les, &datos, &error)) {
    // A missing connection is noted as such; any other failure is noted as a failed request, with
    // the code received from it as detail.
    if (error == ERR_NOCONEXION) {
      AnotaSinConexion();
    } else {
      AnotaErrorP30Texto(ERR_PETICIONHISTORICOS, "ERR_PETICIONDATOSTABULADOS", __LINE__, 0, error);
    }
    return false;
  }
  TrazaPrintf("formato=%d, LES=%d, longitud=%d", formato, les, static_cast<int>(datos.size()));
  // The device named in the request is used for translating magnitudes; the protocol object's own
  // serves only when the request names none.
  switch (FilasDatosTabuladosP30(*def, peticion, peticion->p_LD != nullptr ? peticion->p_LD : LD(), les, datos.data(),
                                 datos.size(), filas)) {
    // An answer without data is a success, and filas then keeps what it held before the call, so a
    // caller reusing the list should clear it first.
    case RESULTADO_FILAS_DT::sin_cambios:
    case RESULTADO_FILAS_DT::filas:
      return true;
    case RESULTADO_FILAS_DT::longitud_mala:
      AnotaErrorP30Texto(ERR_PETICIONHISTORICOS, "ERR_PETICIONDATOSTABULADOS(LES)", __LINE__, 0,
                         ObtenErrorP30()->codigo);
      return false;
    case RESULTADO_FILAS_DT::tipo_malo:
      // No error is noted here, because the bad type was already reported while the rows were
      // being built.
      return false;
  }
  return false;
}
