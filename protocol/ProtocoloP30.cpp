/*
 * Loads a device profile, optionally completed by a configuration file, into the tables of a
 * protocol object and answers questions about the device's items from them. AbreConexion resets
 * the object and calls LeerPerfil, which cuts the protocol block out of the profile; LeePartes
 * then fills the tables part by part and IndexaNombres builds the name index. The connection
 * counts as open only once all of that has succeeded, and GetAjusteInfo, on which most item
 * queries rest, refuses to answer before then. Failures are told through a false result and the
 * shared last-error record, which LeerPerfil also compares before and after reading to decide
 * whether the read was good.
 */
#include "protocol/ProtocoloP30.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <tuple>
#include <fstream>
#include <iterator>
#include <optional>

#include "comms/ErrorP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/textos_registros.h"
#include "profiles/cabecera_perfil.h"
#include "platform/read_regular.h"

namespace {

// The tags are searched for in text that has already lost its spaces and tabs, so they must not
// contain any themselves.
constexpr const char* kAperturaProtocolo = "[{PROCOME30]";
constexpr const char* kCierreProtocolo = "[}PROCOME30]";

// The whole file; none when it cannot be opened or read.
std::optional<std::string> LeeTodo(const char* path) {
  // A read error is an answer, not an exception that ends the program.
  std::FILE* f = platform::OpenRegularFileForReading(path, "rb");
  // No value means failure; an empty file gives an empty string instead, and the caller has to
  // tell the two apart.
  if (f == nullptr) return std::nullopt;
  std::string texto;
  char bloque[65536];
  std::size_t n;
  while ((n = std::fread(bloque, 1, sizeof bloque, f)) > 0) texto.append(bloque, n);
  // The error flag has to be read before fclose, since the stream may not be used afterwards.
  // fread returns 0 both at the end of the file and on an error, so without this test a partly
  // read file would pass as a whole one.
  const bool fallo = std::ferror(f) != 0;
  std::fclose(f);
  if (fallo) return std::nullopt;
  return texto;
}

// Compares the code, the value, the three details and the text; other members, such as reinicio,
// do not count. LeerPerfil uses it to find out whether something noted an error while the profile
// was read.
bool MismoError(const ERROR_P30& a, const ERROR_P30& b) {
  return a.codigo == b.codigo && a.valor == b.valor && a.detalle[0] == b.detalle[0] && a.detalle[1] == b.detalle[1] &&
         a.detalle[2] == b.detalle[2] && std::strcmp(a.texto, b.texto) == 0;
}

bool FinDeLinea(char c) {
  return c == '\r' || c == '\n';
}


}  // namespace

// Drops spaces and tabs wherever they stand, also inside names and values, but keeps the line ends
// because the parsing goes by lines. For example "[{PROCOME 30]" becomes "[{PROCOME30]".
std::string QuitaBlancos(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    if (c != ' ' && c != '\t') r.push_back(c);
  }
  return r;
}

// A '#' starts a comment that runs to the next line end. The line end itself is kept, so
// "a=1#x\r\nb=2" gives "a=1\r\nb=2" and the lines stay apart.
std::string QuitaComentarios(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  bool comentario = false;
  for (char c : texto) {
    if (c == '#') comentario = true;
    // This test has to come before the push below: it ends the comment in time for the line-end
    // character itself to be kept.
    if (FinDeLinea(c)) comentario = false;
    if (!comentario) r.push_back(c);
  }
  return r;
}

// Takes the text between the first opening tag and the first closing tag after it, without its
// comments. A missing opening, a missing closing and an empty section all give an empty string, so
// callers cannot tell them apart.
std::string CapturaSeccion(const char* apertura, const char* cierre, const std::string& fuente) {
  if (fuente.empty()) return {};
  const std::size_t inicio = fuente.find(apertura);
  if (inicio == std::string::npos) return {};
  const std::size_t desde = inicio + std::strlen(apertura);
  const std::size_t fin = fuente.find(cierre, desde);
  if (fin == std::string::npos) return {};
  return QuitaComentarios(fuente.substr(desde, fin - desde));
}

// Erases the text up to and including the first occurrence of the line. When it does not occur,
// the text stays as it was and the answer is false; an empty line is found at position 0 and
// erases nothing.
bool SaltaHasta(std::string& texto, const std::string& linea) {
  const std::size_t pos = texto.find(linea);
  if (pos == std::string::npos) return false;
  texto.erase(0, pos + linea.size());
  return true;
}

// Skips leading line ends, so a blank line is never returned and an empty result means that no
// line with content is left. The text is not consumed: SaltaHasta does that, as LeerPerfil shows.
std::string SiguienteLinea(const std::string& texto) {
  std::size_t i = 0;
  while (i < texto.size() && FinDeLinea(texto[i])) ++i;
  std::size_t j = i;
  while (j < texto.size() && !FinDeLinea(texto[j])) ++j;
  return texto.substr(i, j - i);
}

// There is one last-error record for every device, so creating an object clears whatever error
// another device had left there.
CProtocoloP30::CProtocoloP30() {
  LimpiaErrorP30();
}

CProtocoloP30::~CProtocoloP30() {
  CierraConexion();
  // A failed read may have left tables behind.
  LiberaTablas();
}

// Drops the tables if the connection was open and forgets the session and the device entry,
// neither of which is deleted here. The false result is fixed and does not mean a failure.
bool CProtocoloP30::CierraConexion() {
  if (conexion_abierta_ != 0) LiberaTablas();
  conexion_abierta_ = 0;
  p_sesion_ = nullptr;
  p_par_eq_ = nullptr;
  return false;
}

// Empties the texts, the name index and the tables together, because the index holds positions in
// the tables and must not outlive them. It does nothing when no profile read has got as far as
// filling them, and calling it again merely empties them again.
bool CProtocoloP30::LiberaTablas() {
  if (perfil_cargado_ == 0) return true;
  bloque_protocolo_.clear();
  texto_config_.clear();
  indice_nombres_.clear();
  datos_tabulados_.clear();
  tablas_ = TablasP30{};
  // The item tables, the settings sets and the magnitudes are emptied, the
  // rest goes back to "not read".
  for (TablaP30<DEF_AJUSTE>* t : {&tablas_.Ajustesequipo, &tablas_.Estadosequipo, &tablas_.Ordenesequipo,
                                  &tablas_.Sucesosequipo, &tablas_.Historicosequipo, &tablas_.Faltasequipo,
                                  &tablas_.Oscilosequipo}) {
    t->num = 0;
  }
  tablas_.conjuntos.num = 0;
  tablas_.magnitudes.num = 0;
  return true;
}

// The open state is checked first, so an object that is neither open nor loaded reports
// ERR_NOCONEXION and not ERR_NOINICIADO. Both notes pass the record's present value and details
// back in, so that just the code and its origin are new.
bool CProtocoloP30::CompruebaConexion(bool abierta, bool cargado) {
  if (!abierta) {
    AnotaErrorP30(ERR_NOCONEXION, __LINE__, ObtenErrorP30()->valor, ObtenErrorP30()->detalle[0],
                  ObtenErrorP30()->detalle[1], ObtenErrorP30()->detalle[2]);
    // No exchange lost it: whatever the last line's link said, the device
    // did not restart here.
    ObtenErrorP30()->reinicio = false;
    return false;
  }
  if (!cargado) {
    AnotaErrorP30(ERR_NOINICIADO, __LINE__, ObtenErrorP30()->valor, ObtenErrorP30()->detalle[0],
                  ObtenErrorP30()->detalle[1], ObtenErrorP30()->detalle[2]);
    return false;
  }
  return true;
}

namespace {

// The item tables in the order GetAjusteInfo searches them.
const TablaP30<DEF_AJUSTE>* TablaItems(const TablasP30& t, int i) {
  // The order is also the precedence of repeated names: IndexaNombres visits the tables by this
  // number and keeps the first entry it meets. Moving a case changes which item such a name stands
  // for.
  switch (i) {
    case 0: return &t.Ajustesequipo;
    case 1: return &t.Estadosequipo;
    case 2: return &t.Ordenesequipo;
    case 3: return &t.Sucesosequipo;
    case 4: return &t.Historicosequipo;
    case 5: return &t.Faltasequipo;
    case 6: return &t.Oscilosequipo;
    default: return nullptr;
  }
}
// Must equal the number of cases in TablaItems. A larger count would make IndexaNombres
// dereference the null of the default case, and a smaller one would leave the last tables out of
// the name search.
constexpr int kNumTablasItems = 7;

}  // namespace

// Maps each name to its table number and its position in that table. If a name is at position 4 of
// Ajustesequipo and again in Estadosequipo, it stays at (0, 4). The index has to be rebuilt
// whenever the tables change, so it runs after LeePartes has completed them.
void CProtocoloP30::IndexaNombres() {
  indice_nombres_.clear();
  for (int i = 0; i < kNumTablasItems; ++i) {
    const TablaP30<DEF_AJUSTE>& t = *TablaItems(tablas_, i);
    for (std::size_t j = 0; j < t.v.size(); ++j) {
      // emplace keeps the first entry of a repeated name.
      indice_nombres_.emplace(t.v[j].NombreAjuste, std::make_pair(i, static_cast<int32_t>(j)));
    }
  }
}

// Looks the name up in the index and copies the item out; a null name is searched as an empty one.
// An unknown name leaves info untouched, shows a message box with the caller's source file and
// line, and notes the error with the name as its text. Callers that merely want to test a name
// therefore still cause a message.
bool CProtocoloP30::GetAjusteInfo(const char* nombre, DEF_AJUSTE* info, const char* fuente, int linea) const {
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  const char* n = nombre != nullptr ? nombre : "";
  TrazaPrintf("Ordenesequipo.numAjustes=%d", tablas_.Ordenesequipo.num);
  const auto it = indice_nombres_.find(n);
  if (it != indice_nombres_.end()) {
    // The index gives a table number and a position, not a pointer, and the caller receives a copy
    // that stays valid after the tables are released.
    if (info != nullptr) *info = TablaItems(tablas_, it->second.first)->v[static_cast<std::size_t>(it->second.second)];
    return true;
  }
  const char* f = fuente != nullptr ? fuente : "";
  TrazaPrintf("GetAjusteInfo falla: %s File=%s, Line=%d", n, f, linea);
  MensajeBox(TraduceFormato("GetAjusteInfo falla: %s\nFile=%s, Line=%d"), n, f, linea);
  const ERROR_P30* e = ObtenErrorP30();
  AnotaErrorP30Texto(ERR_AJUSTE_PEDIDO_NO_ENCONTRADO, n, __LINE__, e->valor, e->detalle[0], e->detalle[1],
                     e->detalle[2]);
  return false;
}

namespace {

// The offset field of an item the profile gives no place.
constexpr uint32_t kOffsetSinValor = 0xCDCDCDCDu;

// Copies at most tam - 1 bytes of the text and ends it.
void CopiaTexto(char* destino, std::size_t tam, const char* texto) {
  // With no room there is no place even for the terminator, so nothing is written.
  if (destino == nullptr || tam == 0) return;
  std::snprintf(destino, tam, "%s", texto != nullptr ? texto : "");
}

}  // namespace

// The two array types carry their size in the name: a size of 4 gives "BS32ARRAY", counted in
// bits, and a size of 16 gives "OS816ASCII", where the 8 belongs to the type. A type not listed
// shows its number between question marks.
std::string TextoTipoDatoRemoto(int32_t tipo, int32_t tamanio) {
  char t[32];
  switch (tipo) {
    case ID_BOL: return "BOL";
    case ID_UI8: return "UI8";
    case ID_UI16: return "UI16";
    case ID_R32IEEESTD754: return "R32IEESTD754";
    case ID_BSARRAY:
      // The product is formed in 64 bits because a large size times 8 would overflow a 32-bit int.
      std::snprintf(t, sizeof t, "BS%dARRAY", static_cast<int>(static_cast<int64_t>(tamanio) * 8));
      return t;
    case ID_OS8ASCII:
      std::snprintf(t, sizeof t, "OS8%dASCII", static_cast<int>(tamanio));
      return t;
    case ID_CP24HMS: return "ID_CP24HMS";
    default:
      std::snprintf(t, sizeof t, "¿%d?", static_cast<int>(tipo));
      return t;
  }
}

// Fills the description from an item already found; the name serves the trace alone. The event
// fields start as "none" (-1 and an empty text) and are set just for items of the remote type
// ID_CPiSuc.
void CProtocoloP30::DescribeAjuste(const DEF_AJUSTE& info, const char* nombre, DESC_AJUSTE_P30* desc) const {
  if (desc == nullptr) return;
  desc->conjunto = info.n_conjunto;
  desc->grupo = info.n_grupo;
  desc->unidad = info.n_unidad;
  // Keeps the low 8 bits of the order: 291 (0x123) becomes 35 (0x23).
  desc->orden = static_cast<uint8_t>(info.n_Orden & 0xFF);
  desc->IDTipoDatoLocal = info.IDTipoDatoLocal;
  desc->IDTipoDatoRemoto = info.IDTipoDatoRemoto;
  CopiaTexto(desc->texto, sizeof desc->texto, TextoTipoDatoRemoto(info.IDTipoDatoRemoto, info.tamanioajusteRemoto).c_str());
  desc->texto_suceso[0] = '\0';
  desc->num_reg = info.num_reg;
  desc->ind_bit = info.ind_bit;
  desc->n_suceso = -1;
  // An event item must be a single bit locally and have both a register and a bit number, which
  // together lead to its event number. With num_reg 3 and ind_bit 5, the first conversion entry
  // for register 3, bit 5 supplies n_suceso and its text. Items of other types must hold -1 in
  // both fields.
  if (info.IDTipoDatoRemoto == ID_CPiSuc) {
    ASERCION_TEXTO(info.IDTipoDatoLocal == ID_BIT, "ajusteinfo.IDTipoDatoLocal == ID_BIT");
    if (info.num_reg == -1 || info.ind_bit == -1) TrazaPrintf("!>>acro_aju=%s", nombre != nullptr ? nombre : "");
    ASERCION_TEXTO(info.num_reg != -1, "ajusteinfo.num_reg != -1");
    ASERCION_TEXTO(info.ind_bit != -1, "ajusteinfo.ind_bit != -1");
    bool res = false;
    for (const CONVERSION_SUCESO& c : tablas_.conversion_sucesos.v) {
      if (c.num_reg == info.num_reg && c.bit == info.ind_bit) {
        desc->n_suceso = c.n_suceso;
        CopiaTexto(desc->texto_suceso, sizeof desc->texto_suceso, DameTextoSucesoLD(m_handle_LD, c.n_suceso).c_str());
        res = true;
        break;
      }
    }
    ASERCION_TEXTO(res == true, "res == true");
  } else {
    ASERCION_TEXTO(info.num_reg == -1, "ajusteinfo.num_reg == -1");
    ASERCION_TEXTO(info.ind_bit == -1, "ajusteinfo.ind_bit == -1");
  }
  desc->tamanio_remoto = info.tamanioajusteRemoto;
  desc->tamanio_local = info.tamanioajusteLocal;
  desc->offset = info.offset;
  // An item without a place carries a marker value as its offset, and its parameters text is
  // replaced by a fixed one. The offset is compared as unsigned because the marker does not fit a
  // positive 32-bit int.
  if (static_cast<uint32_t>(info.offset) == kOffsetSinValor) {
    CopiaTexto(desc->parametros, sizeof desc->parametros, Traduce("[No procede]"));
  } else {
    // The record's text is ended within its room even if a reader left it full.
    const std::size_t n = strnlen(info.Parametros, sizeof info.Parametros);
    std::snprintf(desc->parametros, sizeof desc->parametros, "%.*s", static_cast<int>(n), info.Parametros);
  }
}

bool CProtocoloP30::TipoDatoAjuste(DESC_AJUSTE_P30* desc, const char* nombre) const {
  DEF_AJUSTE info;
  if (!GetAjusteInfo(nombre, &info, __FILE__, __LINE__)) return false;
  DescribeAjuste(info, nombre, desc);
  return true;
}

// The byte position of a status element is the sum of the sizes of the types before it. With sizes
// 2, 4 and 1, order 2 gives 2 + 4 = 6; an order of 0 or less gives 0.
int32_t CProtocoloP30::PosicionElementoEstado(int32_t n_orden) const {
  const std::vector<TIPODATO_EST>& tipos = tablas_.estados.Tipodatos_est;
  // An order past the table counts every type it has.
  const std::size_t fin = n_orden <= 0 ? 0 : std::min(tipos.size(), static_cast<std::size_t>(n_orden));
  int64_t posicion = 0;
  for (std::size_t i = 0; i < fin; ++i) posicion += tipos[i].tamanio_elem_est;
  return static_cast<int32_t>(posicion);
}

// Looks the item up into a local copy first, so a failed lookup leaves the caller's outputs as
// they were. Each output may be null and is then skipped.
bool CProtocoloP30::ObtenTamanioAjuste(DEF_AJUSTE* info, int32_t* posicion, int32_t* offset,
                                       const char* nombre) const {
  DEF_AJUSTE d;
  if (!GetAjusteInfo(nombre, &d, __FILE__, __LINE__)) return false;
  if (posicion != nullptr) *posicion = PosicionElementoEstado(d.n_Orden);
  if (offset != nullptr) *offset = d.offset;
  if (info != nullptr) *info = d;
  return true;
}

bool CProtocoloP30::ObtenOffsetAjuste(char* texto, std::size_t tam, const char* nombre) const {
  DEF_AJUSTE d;
  if (!GetAjusteInfo(nombre, &d, __FILE__, __LINE__)) return false;
  // The four digits are a minimum with leading zeros: 26 gives "Offset=001a", while 0x12345 is
  // printed with its five digits.
  if (texto != nullptr && tam > 0) std::snprintf(texto, tam, "Offset=%04x", static_cast<unsigned>(d.offset));
  return true;
}

// The reverse of the name lookup: walks the status items for the first bit whose offset is the
// key. Items of other local types are passed over even when their offset is the same number. It
// does not check the connection; with empty tables it finds nothing.
bool CProtocoloP30::ObtenNombreAjuste(char* texto, std::size_t tam, int32_t clave) const {
  for (const DEF_AJUSTE& d : tablas_.Estadosequipo.v) {
    if (d.IDTipoDatoLocal == ID_BIT && d.offset == clave) {
      // The name may fill its field without a terminator, so its length is bounded by the field
      // and given to the format explicitly.
      const std::size_t n = strnlen(d.NombreAjuste, sizeof d.NombreAjuste);
      if (texto != nullptr && tam > 0) std::snprintf(texto, tam, "%.*s", static_cast<int>(n), d.NombreAjuste);
      return true;
    }
  }
  return false;
}

// Splits a group prefix off the name, looks up the rest and returns the item with the place that
// PrecedeAjustePR3 sorts by. A name that is not found comes back with tabla -1, which callers must
// check before using info.
AJUSTE_PR3 CProtocoloP30::DameAjustePR3(const char* nombre) const {
  AJUSTE_PR3 r;
  const std::string texto = nombre != nullptr ? nombre : "";
  // The remainder is never longer than the name, so the name's length plus one for the terminator
  // is enough room.
  std::string resto(texto.size() + 1, '\0');
  int tabla = 0;
  r.prefijo = SeparaPrefijoGrupo(resto.data(), &tabla, texto.c_str()) ? 1 : 0;
  if (!GetAjusteInfo(resto.c_str(), &r.info, __FILE__, __LINE__)) {
    r.tabla = -1;
    return r;
  }
  r.tabla = tabla;
  // Logic settings are all given table, set, group and unit 0, so that the order field, taken from
  // idESL, decides their sequence among themselves. This alters the returned copy, not the
  // protocol tables.
  if (r.info.TipoAjuste == claves_p30::TPAJLOGICA || r.info.TipoAjuste == claves_p30::TPAJLOGICACONAVISO) {
    r.tabla = 0;
    r.info.n_conjunto = 0;
    r.info.n_grupo = 0;
    r.info.n_unidad = 0;
    r.info.n_Orden = r.info.idESL;
  }
  return r;
}

// A strict order usable for sorting: set, table, group, unit, order and offset in turn, then the
// name. Order and offset are compared as unsigned, so -1 counts as 4294967295 and sorts last. Two
// settings equal in everything give false both ways, as a sort requires.
bool PrecedeAjustePR3(const AJUSTE_PR3& a, const AJUSTE_PR3& b) {
  const auto clave = [](const AJUSTE_PR3& x) {
    return std::make_tuple(x.info.n_conjunto, x.tabla, x.info.n_grupo, x.info.n_unidad,
                           static_cast<uint32_t>(x.info.n_Orden), static_cast<uint32_t>(x.info.offset));
  };
  const auto ka = clave(a);
  const auto kb = clave(b);
  if (ka != kb) return ka < kb;
  const std::size_t na = strnlen(a.info.NombreAjuste, sizeof a.info.NombreAjuste);
  const std::size_t nb = strnlen(b.info.NombreAjuste, sizeof b.info.NombreAjuste);
  return std::string_view(a.info.NombreAjuste, na) < std::string_view(b.info.NombreAjuste, nb);
}

int CProtocoloP30::ObtenUltimoError(ERROR_P30* error) {
  const ERROR_P30* actual = ObtenErrorP30();
  if (error != nullptr) *error = *actual;
  return actual->codigo;
}

// Starts from a clean state, stores the numbering of signals and magnitudes that the profile
// readers need, and reads the profile. conexion_abierta_ becomes 1 as the last step, so a failed
// read leaves the object closed.
bool CProtocoloP30::AbreConexion(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, const char* path_config,
                                 int32_t primera_senial, int32_t segundo, int32_t primera_mag, int32_t cuarto,
                                 int32_t n_seniales, const REC_SEN* seniales, int32_t n_mags, const REC_MAG* mags) {
  AmbitoTraza ambito("CProtocoloP30::AbreConexion");
  TrazaPrintf("AbreConexion()");
  if (conexion_abierta_ != 0) LiberaTablas();
  conexion_abierta_ = 0;
  p_sesion_ = nullptr;
  p_par_eq_ = nullptr;
  // Needed besides the release above: after a failed read the connection is closed, yet tables may
  // still be there.
  LiberaTablas();

  p_sesion_ = sesion;
  p_par_eq_ = equipo;
  // A model from an earlier connection must not serve the new one; it has to be assigned again
  // after opening.
  m_handle_LD = nullptr;
  primera_senial_part_ = primera_senial;
  segundo_recurso_ = segundo;
  primera_mag_part_ = primera_mag;
  cuarto_recurso_ = cuarto;

  // The defaults hold unless the list has a signal of the null class; the first such entry then
  // gives both the universal and the particular number. A null list is accepted whatever its
  // count.
  senial_nula_univ_ = kSenialNulaUniv;
  senial_nula_part_ = kSenialNulaPart;
  for (int32_t i = 0; seniales != nullptr && i < n_seniales; ++i) {
    if (seniales[i].clase_sen == kClaseNula) {
      senial_nula_univ_ = seniales[i].num_sen_univ;
      senial_nula_part_ = seniales[i].num_sen_part;
      break;
    }
  }
  // A magnitude's class letter is its modulus/argument letter.
  mag_nula_univ_ = kMagNulaUniv;
  mag_nula_part_ = kMagNulaPart;
  for (int32_t i = 0; mags != nullptr && i < n_mags; ++i) {
    if (mags[i].mod_arg == kClaseNula) {
      mag_nula_univ_ = mags[i].num_univ;
      mag_nula_part_ = mags[i].num_part;
      break;
    }
  }

  if (!LeerPerfil(path_perfil, path_config, n_seniales, seniales)) {
    // The reason is already in the record; this adds the position in the profile that the parts
    // reader kept in pos_error_.
    ERROR_P30* error = ObtenErrorP30();
    for (int i = 0; i < 3; ++i) error->detalle[i] = pos_error_[i];
    return false;
  }
  conexion_abierta_ = 1;
  return true;
}

// Reads the files, isolates the protocol block, has LeePartes fill the tables and then indexes the
// names. It can return false although the tables were filled, when an error was noted on the way.
bool CProtocoloP30::LeerPerfil(const char* path_perfil, const char* path_config, int32_t n_seniales,
                               const REC_SEN* seniales) {
  TrazaPrintf("CProtocoloP30::LeerPerfil()");
  AmbitoTraza ambito("CProtocoloP30::LeerPerfil");
  // Must be taken before anything is read, since the comparison at the end relies on it to see
  // errors noted during this call.
  const ERROR_P30 anterior = *ObtenErrorP30();
  auto formato_erroneo = [&](int linea) {
    AnotaErrorP30(ERR_PERFIL_FORMATO_ERRONEO, linea, ObtenErrorP30()->valor, ObtenErrorP30()->detalle[0],
                  ObtenErrorP30()->detalle[1], ObtenErrorP30()->detalle[2]);
    LiberaTablas();
    return false;
  };

  TrazaPrintf("path_perfil=%s", path_perfil != nullptr ? path_perfil : "");
  const std::optional<std::string> perfil = path_perfil != nullptr ? LeeTodo(path_perfil) : std::nullopt;
  if (!perfil) return formato_erroneo(__LINE__);
  TrazaPrintf("longitud=%d", static_cast<int>(perfil->size()));
  const std::string texto = QuitaBlancos(*perfil);

  if (perfil_cargado_ != 0) LiberaTablas();
  // Set before the parsing and not after it, because LiberaTablas does nothing while this is 0 and
  // the failure paths below depend on it.
  perfil_cargado_ = 1;

  const std::size_t inicio = texto.find(kAperturaProtocolo);
  const std::size_t fin = inicio == std::string::npos ? std::string::npos : texto.find(kCierreProtocolo, inicio + 1);
  if (inicio == std::string::npos || fin == std::string::npos) {
    const std::string nombre =
        std::string(NombreErrorP30(ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA)) + " " + kAperturaProtocolo;
    AnotaErrorP30Texto(ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA, nombre.c_str(), __LINE__, anterior.valor,
                       anterior.detalle[0], anterior.detalle[1], anterior.detalle[2]);
    LiberaTablas();
    return false;
  }
  const std::size_t desde = inicio + std::strlen(kAperturaProtocolo);
  // Comments are removed after the block has been cut out, so a closing tag standing in a comment
  // would still end the block.
  bloque_protocolo_ = QuitaComentarios(texto.substr(desde, fin - desde));
  // The first line (the identifier and the model) is not read here.
  const std::string primera = SiguienteLinea(bloque_protocolo_);
  if (!primera.empty()) SaltaHasta(bloque_protocolo_, primera);
  // A block with nothing after its first line is a format error, noted with the value 4.
  if (SiguienteLinea(bloque_protocolo_).empty()) {
    const std::string nombre = std::string(NombreErrorP30(ERR_PERFIL_FORMATO_ERRONEO)) + ", ";
    AnotaErrorP30Texto(ERR_PERFIL_FORMATO_ERRONEO, nombre.c_str(), __LINE__, 4, anterior.detalle[0],
                       anterior.detalle[1], anterior.detalle[2]);
    LiberaTablas();
    return false;
  }

  // A null and an empty path both mean that there is no configuration; the profile is then read on
  // its own.
  if (path_config != nullptr && path_config[0] != '\0') {
    TrazaPrintf("path_config=%s", path_config);
    const std::optional<std::string> config = LeeTodo(path_config);
    if (!config) {
      MensajeBox(TraduceFormato("No se ha podido abrir el fichero de configuración:\n%s"), path_config);
      return false;
    }
    TrazaPrintf("path_config=%s, longConfig=%d", path_config, static_cast<int>(config->size()));
    texto_config_ = QuitaBlancos(*config);
  }

  if (!LeePartes(texto, n_seniales, seniales, path_perfil, path_config != nullptr && path_config[0] != '\0')) return false;
  IndexaNombres();
  // A keyword error that a part survived fails the read; the tables stay.
  return MismoError(anterior, *ObtenErrorP30());
}

// Runs the part readers in a fixed order over one shared cursor, each with the matching
// configuration section where there is one. The first failure stops the read and releases the
// tables.
bool CProtocoloP30::LeePartes(const std::string& perfil, int32_t n_seniales, const REC_SEN* seniales,
                              const char* path_perfil, bool con_config) {
  NUMERACION_P30 num;
  num.primera_senial_part = primera_senial_part_;
  num.primera_mag_part = primera_mag_part_;
  num.senial_nula_univ = senial_nula_univ_;
  num.senial_nula_part = senial_nula_part_;
  num.mag_nula_univ = mag_nula_univ_;
  num.mag_nula_part = mag_nula_part_;
  num.n_seniales = n_seniales;
  num.seniales = seniales;
  if (con_config) {
    // Only the states of a configuration number signals from the profile's
    // own offsets.
    OPCIONES_PERFIL opciones{};
    ObtenOpcionesPerfil(nullptr, nullptr, 0, path_perfil, &opciones);
    num.offset_universal_sens = opciones.UserSD_UniversalOffset;
    num.offset_universal_mags = opciones.UserSA_UniversalOffset;
  }

  // This cursor is handed from part to part and its remainder goes to the tabulated data at the
  // end, so the calls below must keep their order.
  CursorP30 c(bloque_protocolo_);
  // Builds the tags from the name: "ESTADO_P30" is looked for between "[{ESTADO_P30]" and
  // "[}ESTADO_P30]". Without a configuration the text is empty.
  auto bloque_cfg = [&](const char* nombre) {
    if (!con_config) return std::string();
    const std::string n(nombre);
    return CapturaSeccion(("[{" + n + "]").c_str(), ("[}" + n + "]").c_str(), texto_config_);
  };
  auto estado = [](const char* texto) { TextoEstado(-1, -1, texto); };
  // The positions must be saved and the failure noted before LiberaTablas, which resets tablas_
  // and its pos_error with it.
  auto falla = [&](int valor, int linea) {
    for (int i = 0; i < 3; ++i) pos_error_[i] = tablas_.pos_error[i];
    AnotaFalloParteP30(tablas_, valor, linea);
    LiberaTablas();
    return false;
  };

  estado(Traduce("Lee Ajs Procome"));
  {
    const std::string b = bloque_cfg("CJTO_AJS_P30");
    if (!LeerAjustesProcomedePerfil(c, CursorP30(b), tablas_)) return falla(1, __LINE__);
  }
  estado(Traduce("Lee Ests Procome"));
  {
    const std::string b = bloque_cfg("ESTADO_P30");
    if (!LeerEstadosProcomedePerfil(c, CursorP30(b), tablas_)) return falla(2, __LINE__);
  }
  estado(Traduce("Lee Majs N.E. Perfil"));
  // The number given to falla identifies the part and does not follow the reading order: 4 comes
  // before 3 here, and 11 before 6 further down.
  if (!LeerMagnitudesNoEstandardePerfil(c, tablas_)) return falla(4, __LINE__);
  estado(Traduce("Lee Sucs. Proc. Perfil"));
  {
    const std::string b = bloque_cfg("SUCESOS_P30");
    if (!LeerSucesosProcomedePerfil(c, CursorP30(b), tablas_)) return falla(3, __LINE__);
  }
  estado(Traduce("Lee Hists. Proc. Perfil"));
  if (!LeerHistoricosProcomedePerfil(c, tablas_)) return falla(5, __LINE__);
  estado(Traduce("Lee Fals. Proc. Perfil"));
  if (!LeerFaltasProcomedePerfil(c, tablas_)) return falla(11, __LINE__);
  estado(Traduce("Lee Ajs. Equ. Perfil"));
  {
    const std::string b = bloque_cfg("TBL_CONV_AJS_P30");
    if (!LeerAjustesEquipodePerfil(c, CursorP30(b), num, tablas_)) return falla(6, __LINE__);
  }
  if (con_config) {
    // The two information sections are taken from the whole profile and read with cursors of their
    // own, so they do not move the shared one. Their failures keep the value already in the error
    // record instead of a part number.
    const std::string b = CapturaSeccion("[{INFOP30]", "[}INFOP30]", perfil);
    if (!LeerInfoEstadodeProcome(CursorP30(b), tablas_)) return falla(ObtenErrorP30()->valor, __LINE__);
  }
  {
    const std::string b = CapturaSeccion("[{INFOESTADOP30]", "[}INFOESTADOP30]", perfil);
    if (!LeerInfoASDUSEstadoProcome(CursorP30(b), tablas_)) return falla(ObtenErrorP30()->valor, __LINE__);
  }
  estado(Traduce("Lee Ests. Equ. Perfil"));
  {
    const std::string b = bloque_cfg("TBL_CONV_EST_P30");
    if (!LeerEstadosEquipodePerfil(c, CursorP30(b), num, tablas_)) return falla(7, __LINE__);
  }
  estado(Traduce("Lee Ords. Equ. Perfil"));
  {
    const std::string b = bloque_cfg("TBL_CONV_ORD_P30");
    if (!LeerOrdenesEquipodePerfil(c, CursorP30(b), tablas_)) return falla(8, __LINE__);
  }
  estado(Traduce("Lee Sucs. Equ. Perfil"));
  if (!LeerSucesosEquipodePerfil(c, tablas_)) return falla(9, __LINE__);
  estado(Traduce("Lee Hists. Equ. Perfil"));
  if (!LeerHistoricosEquipodePerfil(c, tablas_)) return falla(10, __LINE__);
  estado(Traduce("Lee Fals. Equ. Perfil"));
  if (!LeerFaltasEquipodePerfil(c, tablas_)) return falla(12, __LINE__);
  estado(Traduce("Lee Oscs. Perfil"));
  if (!LeerOscilosdePerfil(c, tablas_)) return falla(13, __LINE__);
  // The tabulated data give no position of their own.
  for (int32_t& p : tablas_.pos_error) p = -1;
  if (!LeerDatosTabuladosdePerfil(c.Resto())) return falla(13, __LINE__);
  CompletarTblSucesosProcomedePerfil(tablas_);
  // Copied on success as well: LeerPerfil may still fail because of a noted error, and
  // AbreConexion then puts these positions into the record.
  for (int i = 0; i < 3; ++i) pos_error_[i] = tablas_.pos_error[i];
  return true;
}
