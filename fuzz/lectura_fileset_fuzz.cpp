// Feeds arbitrary bytes to the fileSet reading as a settings file, read into
// a request list whose value areas are exactly each setting's size (so a
// write past one shows), for a device with every converted type and a
// multi-signal group. Whatever the file, a refused reading leaves no element
// answered, every flag is 0 or 1 and the faults are counted. The same bytes, cut at their first zero,
// go through each type's conversion as a value text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/lectura_fileset.h"
#include "files/motor_xml.h"
#include "files/ajustes_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/valores_ajuste.h"

namespace {

// Makes a group and, when padre is given, hangs it from it one level deeper. A null padre makes
// the root: no level is set and nothing is linked, so the caller must keep the returned pointer,
// as Dispositivo does in p_grp_ajs.
GRUPO_AJUSTES* Grupo(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro) {
  auto* g = NuevoRegistro<GRUPO_AJUSTES>();
  std::snprintf(g->acro_agr_ajs, sizeof g->acro_agr_ajs, "%s", acro);
  g->p_LD = ld;
  g->p_padre = padre;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
  }
  return g;
}

// A setting whose record R holds its copies (ancho bytes a table).
template <class R>
R* Ajuste(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, int32_t tipo, bool tablas, int32_t ancho) {
  // R and tipo must agree, DFLOAT with ADIC_FLOAT for instance, because nothing here checks the
  // pair. The record is returned so that the caller can add limits or a maximum length.
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::snprintf(a->acro_aju, sizeof a->acro_aju, "%s", acro);
  a->p_LD = ld;
  a->p_grp_aju = padre;
  a->nivel = padre->nivel + 1;
  a->tiene_tablas = tablas;
  a->tipo_aj = tipo;
  auto* r = NuevoRegistro<R>();
  // Two is the device's n_tablas and has to change with it. A float with tables takes 4 * 2 = 8
  // bytes in each copy, a MAC without tables 6.
  const std::size_t n = static_cast<std::size_t>(ancho) * (tablas ? 2 : 1);
  r->p_datos_PC = NuevoRegistro<uint8_t>(n);
  r->p_datos_Rele = NuevoRegistro<uint8_t>(n);
  a->inf_adic.p = r;
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_AJUSTE, a);
  return r;
}

// One row of the table that Dispositivo copies into p_fileset. Rows with the same intid form a
// group, and numero tells its members apart, from 0.
struct Entrada {
  const char* intid;
  const char* acro;
  const char* conversion;
  int32_t numero;
};

// A device of two tables with one setting of each converted type, in
// FILESET entries "1" to "10" and a three-signal group "150".
LOGICAL_DEVICE* Dispositivo() {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->con_fileset = true;
  ld->p_grp_ajs = Grupo(ld, nullptr, "AJS");
  GRUPO_AJUSTES* g = Grupo(ld, ld->p_grp_ajs, "AJS\\G");
  Ajuste<ADIC_FLOAT>(ld, g, "F", DFLOAT, true, 4)->lim = LIMITES_FLOAT{0.0f, 10.0f, 0.5f, 1.0f, 1};
  Ajuste<ADIC_BOOL>(ld, g, "B", DBOOL, false, 1);
  Ajuste<ADIC_INT32>(ld, g, "N", DINT32, true, 4)->val_sup = 100;
  Ajuste<ADIC_DIR_IP>(ld, g, "IP", DDIR_IP, false, 4);
  Ajuste<ADIC_DIR_IP>(ld, g, "IPA", DDIR_IP_ASCII, false, 4);
  Ajuste<ADIC_DIR_MAC>(ld, g, "MAC", DDIR_MAC, false, 6);
  // The maximum length equals the bytes reserved for each copy, so raise both together.
  Ajuste<ADIC_OS8XASCII>(ld, g, "T", DOS8XASCII, false, 32)->long_max = 32;
  Ajuste<ADIC_HHMM>(ld, g, "H", DHHMM00, false, 3);
  for (const char* s : {"S1", "S2", "S3"}) Ajuste<ADIC_ENUM_SEN>(ld, g, s, DDWORDENUM_SEN, false, 4);
  const Entrada entradas[] = {{"1", "F", "", 0},     {"2", "B", "", 0},      {"3", "N", "CONVERTSIGNALTOINTID", 0},
                              {"4", "IP", "", 0},    {"5", "IPA", "", 0},    {"6", "MAC", "", 0},
                              {"7", "T", "", 0},     {"8", "H", "", 0},      {"150", "S1", "CONVERTMULTISIGUID", 0},
                              {"150", "S2", "CONVERTMULTISIGUID", 1},       {"150", "S3", "CONVERTMULTISIGUID", 2}};
  // Count and array both come from the table: 8 single entries and 3 rows of group 150 make 11,
  // and a new row needs no other change.
  ld->n_fileset = static_cast<int32_t>(std::size(entradas));
  ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(std::size(entradas));
  for (std::size_t i = 0; i < std::size(entradas); ++i) {
    ENTRADA_FILESET& e = ld->p_fileset[i];
    std::snprintf(e.codigo, sizeof e.codigo, "%s", entradas[i].intid);
    std::snprintf(e.acro_ajuste, sizeof e.acro_ajuste, "%s", entradas[i].acro);
    std::snprintf(e.conversion, sizeof e.conversion, "%s", entradas[i].conversion);
    e.numero = entradas[i].numero;
  }
  ld->n_rec_sens = 2;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(2);
  std::snprintf(ld->p_rec_sens[0].acronimo, sizeof ld->p_rec_sens[0].acronimo, "A");
  ld->p_rec_sens[0].num_sen_univ = 7;
  std::snprintf(ld->p_rec_sens[1].acronimo, sizeof ld->p_rec_sens[1].acronimo, "0400B");
  ld->p_rec_sens[1].num_sen_univ = 8;
  return ld;
}

}  // namespace

// Each input takes two paths: first as a whole file through the import, then as a single text
// through the conversions. The second runs even when the document does not open.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fileset.xml", datos, n);
  // Written once, on the first input. The length 24 is the text without its closing zero, so it
  // must follow any change to the text.
  static const std::string dtd =
      entorno.Escribe("docvantor.dtd", reinterpret_cast<const uint8_t*>("<!ELEMENT docvantor ANY>"), 24);
  PathDtdXml() = dtd;
  // Built on the first input and shared by all later ones.
  static LOGICAL_DEVICE* ld = Dispositivo();
  const std::string resultado = (entorno.Carpeta() / "resultado.txt").string();

  // Settings with tables are asked for once per table. SG7 lies outside the device's two tables,
  // and X names no setting, so the import also meets requests it cannot match.
  std::vector<std::string> nombres = {"SG0\\F", "SG1\\F", "B", "SG0\\N", "SG1\\N", "IP", "IPA",
                                      "MAC",    "T",      "H", "S1",    "S2",    "S3", "SG7\\F", "X"};
  CMeltrixXML doc;
  if (doc.Abre(ld, nullptr, path.c_str(), XML_MODO_FICHERO, true)) {
    // Each area on the heap at its exact size.
    std::vector<std::vector<uint8_t>> areas;
    std::vector<char*> p_nombres;
    std::vector<uint8_t*> p_valores;
    for (std::string& nombre : nombres) {
      // The lookup takes the bare acronym, so the table prefix is cut: "SG1\N" has its bar at 3
      // and leaves "N". "SG7\F" therefore still gets an area of F's size.
      const std::size_t barra = nombre.find('\\');
      const std::string acro = barra == std::string::npos ? nombre : nombre.substr(barra + 1);
      int32_t tipo = -1;
      auto* a = static_cast<NODO_AJUSTE*>(BuscaElementoLD(ld, acro.c_str(), &tipo));
      // An acronym that is not found, such as X, gets a single byte, so its pointer is still a
      // real area.
      areas.emplace_back(a != nullptr ? static_cast<std::size_t>(Dame_tam_dato_COM(a)) : 1u, '*');
      // These pointers stay good only while nombres is neither resized nor its strings changed.
      p_nombres.push_back(nombre.data());
    }
    for (auto& v : areas) p_valores.push_back(v.data());
    // 9 is no valid flag, so an element the import forgets to answer is caught below.
    std::vector<uint8_t> leidos(nombres.size(), 9);
    // Starts negative so that a count never written trips the check after the call.
    int32_t rechazados = -1;
    const bool r = ImportaAjustesFileSet(doc, static_cast<int32_t>(nombres.size()), p_nombres.data(),
                                         p_valores.data(), resultado.c_str(), leidos.data(), &rechazados);
    for (uint8_t l : leidos) {
      // A refused reading must leave every flag at 0, while an accepted one may mix 0 and 1.
      if (l > 1 || (!r && l != 0)) __builtin_trap();
    }
    if (rechazados < 0) __builtin_trap();
    doc.Cierra();
  }

  // The bytes as one value text of each type.
  const std::string texto(reinterpret_cast<const char*>(datos), strnlen(reinterpret_cast<const char*>(datos), n));
  CMeltrixXML abierto;
  // The conversions take an open document, so a minimal one stands in, whatever the input held.
  static const std::string minimo = entorno.Escribe("min.xml", reinterpret_cast<const uint8_t*>("<a/>"), 4);
  if (abierto.Abre(ld, nullptr, minimo.c_str(), XML_MODO_FICHERO, true)) {
    const struct {
      const char* acro;
      int32_t tipo_xml;
      int32_t indice;
    } tipos[] = {{"F", XML_FLOAT, 0},     {"B", XML_BOOL, 1},          {"N", XML_UINT, 2},
                 {"IP", XML_DIR_IP, 3},   {"IPA", XML_DIR_IP_ASCII, 4}, {"MAC", XML_DIR_MAC, 5},
                 {"T", XML_OS8XASCII, 6}, {"H", XML_TIME24, 7}};
    for (const auto& t : tipos) {
      int32_t tipo = -1;
      // The result is used without a null check: each acronym in tipos must be one that
      // Dispositivo creates.
      auto* a = static_cast<NODO_AJUSTE*>(BuscaElementoLD(ld, t.acro, &tipo));
      // A new area for each type, at its exact size, so that a write past the end falls outside
      // the allocation.
      std::vector<uint8_t> area(static_cast<std::size_t>(Dame_tam_dato_COM(a)), '*');
      // The text ends at the first zero octet: the octets 31 32 00 33 (hexadecimal) are converted
      // as "12".
      ValorAjusteDeTextoXML(abierto, t.acro, t.tipo_xml, area.data(), texto.c_str(), 0, t.indice,
                            resultado.c_str());
    }
  }
  // The next input must not find this one's results. The return value is ignored because the file
  // may not exist.
  std::remove(resultado.c_str());
  entorno.Olvida();
  return 0;
}
