// sclmerge run as a program in a scratch folder, on the sample data of
// scripts/genera_cid.py and on compact files patched field by field.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fusion.h"
#include "registro.h"
#include "tests/libs/fichero/fichero_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const fs::path kMuestras = fs::path(SETARA_DIR_DATOS) / "pruebas" / "sclmerge";
const fs::path kEsquema =
    fs::path(SETARA_DIR_DATOS) / "programdata" / "Vantor" / "Setara" / "locappdat" / "Schema" / "IEC61850" / "Ed2" / "SCL.xsd";
const std::string kTipo = "PDVF10000A010203";

std::string Muestra(const std::string& nombre) { return prueba::LeeFichero(kMuestras / nombre); }

uint32_t Le32(const std::string& s, std::size_t p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[p + static_cast<std::size_t>(i)]);
  return v;
}
void Pon32(std::string& s, std::size_t p, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[p + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
std::string Num32(uint32_t v) {
  std::string s(4, '\0');
  Pon32(s, 0, v);
  return s;
}

// The compact file's fields, to be written back with any of them changed.
struct PartesCPT {
  std::string nombre;
  std::vector<uint32_t> checksums;
  std::string bloque_c;  // with its head: S1 and check
  std::string bloque_z;  // with its head: P, identifier, version, checksum
  std::optional<uint32_t> n, k, l1, l2;
  std::string cola;

  static PartesCPT De(const std::string& f) {
    PartesCPT p;
    std::size_t i = 0;
    const uint32_t n = Le32(f, i);
    p.nombre = f.substr(4, n);
    i = 4 + n;
    const uint32_t k = Le32(f, i);
    for (uint32_t j = 0; j < k; ++j) p.checksums.push_back(Le32(f, i + 4 + 4 * j));
    i += 4 + 4 * k;
    const uint32_t l1 = Le32(f, i + 1);
    p.bloque_c = f.substr(i + 5, l1);
    i += 5 + l1;
    p.bloque_z = f.substr(i + 5, Le32(f, i + 1));
    return p;
  }
  std::string Bytes() const {
    std::string s = Num32(n.value_or(static_cast<uint32_t>(nombre.size()))) + nombre;
    s += Num32(k.value_or(static_cast<uint32_t>(checksums.size())));
    for (uint32_t c : checksums) s += Num32(c);
    s += "C" + Num32(l1.value_or(static_cast<uint32_t>(bloque_c.size()))) + bloque_c;
    s += "Z" + Num32(l2.value_or(static_cast<uint32_t>(bloque_z.size()))) + bloque_z;
    return s + cola;
  }
  std::string DatosCFG() const { return bloque_c.substr(6, Le32(bloque_c, 0)); }
  std::string DatosPRF() const { return bloque_z.substr(4, Le32(bloque_z, 0) - 4); }
};

struct Corrida {
  int estado = -1000;
  std::string salida;
  std::string errores;  // its standard error
};

class Sclmerge : public ::testing::Test {
 protected:
  fs::path dir() const { return temporal_.path(); }
  fs::path Fichero(const std::string& nombre, const std::string& contenido) {
    prueba::EscribeFichero(dir() / nombre, contenido);
    return dir() / nombre;
  }

  // The program with these arguments, started in the scratch folder; its
  // standard error goes to a folder of its own. The program never waits for
  // anybody: a run that has not ended in a minute is ended and a failure.
  // With a `limite`, no file it writes may pass that many bytes (ulimit -f),
  // and the signal of the limit is at its default.
  Corrida Ejecuta(const std::vector<std::string>& args, rlim_t limite = 0) {
    const fs::path salida = dir() / "stdout.txt";
    const fs::path errores = aparte_ / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir((en_.empty() ? dir() : en_).c_str()) != 0) _exit(120);
      const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int fd_errores = open(errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0 || fd_errores < 0 || dup2(fd_errores, 2) < 0) _exit(121);
      const struct rlimit tope = {limite, limite};
      if (limite > 0 && (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &tope) != 0)) _exit(123);
      std::vector<char*> argv{const_cast<char*>(SCLMERGE_PROGRAMA)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(SCLMERGE_PROGRAMA, argv.data());
      _exit(122);
    }
    const std::optional<int> estado = prueba::EsperaProceso(pid, std::chrono::seconds(60));
    Corrida c;
    if (!estado) ADD_FAILURE() << "sclmerge did not end";
    c.estado = estado && WIFEXITED(*estado) ? WEXITSTATUS(*estado) : -1000;
    c.salida = prueba::LeeFichero(salida);
    c.errores = prueba::LeeFichero(errores);
    return c;
  }
  Corrida Fusiona(const fs::path& cpt, const fs::path& cid, const fs::path& destino, const fs::path& mapa) {
    return Ejecuta({cpt.string(), cid.string(), destino.string(), mapa.string()});
  }
  std::optional<std::string> Resultado() const {
    if (!fs::exists(dir() / "Result_sclmerge.txt")) return std::nullopt;
    return prueba::LeeFichero(dir() / "Result_sclmerge.txt");
  }
  std::string Log() const { return prueba::LeeFichero(dir() / "_sclmerge_Log.txt"); }

  fs::path en_;  // the current folder of the runs, when not the scratch folder

 private:
  prueba::DirectorioTemporal temporal_;
  prueba::DirectorioTemporal aparte_;
};

// A parsed CID with the prefixes scl and vantor for XPath.
class CID {
 public:
  explicit CID(const fs::path& path) : doc_(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET)) {
    if (doc_ != nullptr) {
      ctxt_ = xmlXPathNewContext(doc_);
      xmlXPathRegisterNs(ctxt_, BAD_CAST "scl", BAD_CAST kNamespaceSCL);
      xmlXPathRegisterNs(ctxt_, BAD_CAST "vantor", BAD_CAST kNamespaceVantor);
    }
  }
  ~CID() {
    xmlXPathFreeContext(ctxt_);
    xmlFreeDoc(doc_);
  }
  bool Cargado() const { return doc_ != nullptr; }
  std::vector<xmlNodePtr> Nodos(const std::string& camino) const {
    std::vector<xmlNodePtr> v;
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST camino.c_str(), ctxt_);
    if (r != nullptr && r->nodesetval != nullptr) v.assign(r->nodesetval->nodeTab, r->nodesetval->nodeTab + r->nodesetval->nodeNr);
    xmlXPathFreeObject(r);
    return v;
  }
  static std::string Atributo(xmlNodePtr n, const char* nombre, const char* ns = kNamespaceVantor) {
    xmlChar* v = ns != nullptr ? xmlGetNsProp(n, BAD_CAST nombre, BAD_CAST ns) : xmlGetNoNsProp(n, BAD_CAST nombre);
    std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "(ninguno)";
    xmlFree(v);
    return s;
  }
  static std::string Contenido(xmlNodePtr n) {
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
  }
  bool Valido() const {
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(kEsquema.c_str());
    xmlSchemaPtr esquema = xmlSchemaParse(pc);
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquema);
    const bool valido = esquema != nullptr && xmlSchemaValidateDoc(vc, doc_) == 0;
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(esquema);
    xmlSchemaFreeParserCtxt(pc);
    return valido;
  }

 private:
  xmlDocPtr doc_;
  xmlXPathContextPtr ctxt_ = nullptr;
};

constexpr const char* kAP = "/scl:SCL/scl:IED[1]/scl:AccessPoint[1]";

// The edition the root states: version, revision and release ("2007B4").
std::string Edicion(const CID& cid) {
  const std::vector<xmlNodePtr> raiz = cid.Nodos("/scl:SCL");
  if (raiz.size() != 1) return "(sin SCL)";
  return CID::Atributo(raiz[0], "version", nullptr) + CID::Atributo(raiz[0], "revision", nullptr) +
         CID::Atributo(raiz[0], "release", nullptr);
}

std::string DeHex(const std::string& h) {
  std::string s;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

// The chunks of one module joined by their offsets; each chunk's size must
// match its data, and the offsets must follow each other.
std::string Junta(const CID& cid, const std::string& modulo) {
  std::string datos;
  for (xmlNodePtr n : cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo='" + modulo + "']")) {
    EXPECT_EQ(CID::Atributo(n, "offset"), std::to_string(datos.size())) << modulo;
    const std::string trozo = DeHex(CID::Atributo(n, "Data"));
    EXPECT_EQ(CID::Atributo(n, "size"), std::to_string(trozo.size())) << modulo;
    datos += trozo;
  }
  return datos;
}

std::string EntradaZip(const fs::path& zip, const char* nombre) {
  unzFile z = unzOpen64(zip.c_str());
  if (z == nullptr) return "(no es ZIP)";
  std::string datos;
  if (unzLocateFile(z, nombre, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char buf[4096];
    int n = 0;
    while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) datos.append(buf, static_cast<std::size_t>(n));
    unzCloseCurrentFile(z);
  }
  unzClose(z);
  return datos;
}

// The modules before Server in document order, and whether the element
// after the last of them is the access point's Server.
std::vector<std::string> Modulos(const CID& cid) {
  std::vector<std::string> v;
  for (xmlNodePtr n : cid.Nodos(std::string(kAP) + "/scl:Server/preceding-sibling::scl:Private[@vantor:Modulo]")) {
    v.push_back(CID::Atributo(n, "Modulo"));
  }
  return v;
}

std::vector<std::string> Esperados(std::size_t cfg, std::size_t prf, std::size_t mapa) {
  std::vector<std::string> v{"Logica", "CPT"};
  v.insert(v.end(), (cfg + 63) / 64, "CFG");
  v.insert(v.end(), (prf + 63) / 64, "PRF");
  v.push_back("VarMap");
  v.insert(v.end(), (mapa + 63) / 64, "MAP");
  return v;
}

TEST_F(Sclmerge, MergedCidCarriesTheConfigurationTheProfileAndTheMapBeforeServer) {
  const PartesCPT cpt = PartesCPT::De(Muestra("CFG_PDVF1000.cpt"));
  const Corrida c = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "otro_fabricante.cid", dir() / "nuevo.cid",
                            kMuestras / "mapa_130.bin");
  ASSERT_EQ(c.estado, 0) << c.salida;
  EXPECT_EQ(Resultado(), "0");
  EXPECT_EQ(Log().rfind("Starting program. Version 2.0 (", 0), 0u) << Log();
  EXPECT_NE(c.salida.find("DOM saved to " + (dir() / "nuevo.cid").string() + "\n"), std::string::npos) << c.salida;
  // The temporary file the save went through is gone.
  for (const auto& e : fs::directory_iterator(dir())) EXPECT_EQ(e.path().filename().string().find(".nuevo.cid."), std::string::npos);

  const CID cid(dir() / "nuevo.cid");
  ASSERT_TRUE(cid.Cargado());
  EXPECT_TRUE(cid.Valido());
  EXPECT_EQ(Modulos(cid), Esperados(cpt.DatosCFG().size(), cpt.DatosPRF().size(), 130));
  // Every merged element, and nothing else of the maker, comes right before
  // Server; the other maker's Private stays first.
  const auto todos = cid.Nodos("//*[@vantor:Modulo]");
  EXPECT_EQ(todos.size(), Modulos(cid).size());
  const auto ultimo = cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo][last()]/following-sibling::*[1]");
  ASSERT_EQ(ultimo.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(ultimo[0]->name), "Server");
  const auto otro = cid.Nodos(std::string(kAP) + "/*[1]");
  ASSERT_EQ(otro.size(), 1u);
  EXPECT_EQ(CID::Atributo(otro[0], "type", nullptr), "OTRO-Fabricante");

  // The blocks come back whole, and the profile's archive holds the ".cfp".
  EXPECT_EQ(Junta(cid, "CFG"), cpt.DatosCFG());
  EXPECT_EQ(Junta(cid, "MAP"), Muestra("mapa_130.bin"));
  const std::string prf = Junta(cid, "PRF");
  ASSERT_EQ(prf, cpt.DatosPRF());
  prueba::EscribeFichero(dir() / "perfil.zip", prf.substr(26));
  EXPECT_EQ(EntradaZip(dir() / "perfil.zip", "temp_1.dat"),
            prueba::LeeFichero(fs::path(SETARA_DIR_DATOS) / "configs" / "CFG_PDVF1000.cfp"));

  const xmlNodePtr logica = cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo='Logica']").at(0);
  EXPECT_EQ(CID::Atributo(logica, "name"), "CFG_PDVF1000");
  EXPECT_EQ(CID::Atributo(logica, "version"), "0069");
  EXPECT_EQ(CID::Atributo(logica, "lrc"), "1234");
  EXPECT_EQ(CID::Atributo(logica, "size"), std::to_string(cpt.DatosPRF().size() + 4));
  EXPECT_EQ(CID::Atributo(logica, "Perfil"), kTipo);
  EXPECT_EQ(CID::Atributo(logica, "NumChkSum"), "2");
  EXPECT_EQ(CID::Atributo(logica, "ChkSum"), "123456, ABCD");
  EXPECT_EQ(CID::Contenido(logica), "\n\t\t\t");
  const xmlNodePtr cab = cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo='CPT']").at(0);
  const std::size_t s1 = cpt.DatosCFG().size();
  const std::size_t prf_tam = cpt.DatosPRF().size();
  EXPECT_EQ(CID::Atributo(cab, "size"), std::to_string(s1 + prf_tam + 8));
  EXPECT_EQ(CID::Atributo(cab, "CFGsize"), std::to_string(s1));
  EXPECT_EQ(CID::Atributo(cab, "PRFsize"), std::to_string(prf_tam));
  EXPECT_EQ(CID::Contenido(cab), "\n\t\t\t\n\t\t\t");
  // The header's check runs over both sizes, the configuration and the
  // profile; the map's continues from the value after the configuration.
  std::string sizes = Num32(static_cast<uint32_t>(s1)) + Num32(static_cast<uint32_t>(prf_tam));
  auto b = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
  uint16_t lrc = CalculaLRC(0, 8, b(sizes), false);
  lrc = CalculaLRC(lrc, s1, b(cpt.DatosCFG()), true);
  const uint16_t tras_cfg = lrc;
  lrc = CalculaLRC(lrc, prf_tam, b(cpt.DatosPRF()), true);
  char texto[8];
  std::snprintf(texto, sizeof texto, "%04X", lrc);
  EXPECT_EQ(CID::Atributo(cab, "lrc"), texto);
  const xmlNodePtr varmap = cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo='VarMap']").at(0);
  std::snprintf(texto, sizeof texto, "%04X", CalculaLRC(tras_cfg, 130, b(Muestra("mapa_130.bin")), true));
  EXPECT_EQ(CID::Atributo(varmap, "lrc"), texto);
  EXPECT_EQ(CID::Atributo(varmap, "size"), "130");
  EXPECT_EQ(CID::Contenido(varmap), "\n\t\t\t");
}

TEST(CalculaLRC, FreshAndContinuedGiveTheSameValue) {
  const auto* abc = reinterpret_cast<const uint8_t*>("abc");
  EXPECT_EQ(CalculaLRC(0, 3, abc, false), 0x6019);
  EXPECT_EQ(CalculaLRC(CalculaLRC(0, 2, abc, false), 1, abc + 2, true), 0x6019);
  EXPECT_EQ(CalculaLRC(0x1234, 0, abc, true), 0x1234);
  EXPECT_EQ(CalculaLRC(0x1234, 0, abc, false), 0x0055);
}

// Chunk sizes and the indentation text, by map length.
TEST_F(Sclmerge, MapChunksAndTheirIndentation) {
  struct Caso {
    int tamano;
    std::vector<std::pair<std::string, bool>> trozos;  // size, indented
  };
  for (const Caso& c : {Caso{1, {{"1", true}}}, Caso{62, {{"62", true}}}, Caso{63, {{"63", false}}},
                        Caso{64, {{"64", false}}}, Caso{130, {{"64", false}, {"64", false}, {"2", true}}}}) {
    SCOPED_TRACE(c.tamano);
    const std::string mapa = "mapa_" + std::to_string(c.tamano) + ".bin";
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "nuevo.cid", kMuestras / mapa);
    ASSERT_EQ(r.estado, 0) << r.salida;
    const CID cid(dir() / "nuevo.cid");
    const auto trozos = cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo='MAP']");
    ASSERT_EQ(trozos.size(), c.trozos.size());
    for (std::size_t i = 0; i < trozos.size(); ++i) {
      EXPECT_EQ(CID::Atributo(trozos[i], "size"), c.trozos[i].first);
      EXPECT_EQ(CID::Atributo(trozos[i], "offset"), std::to_string(64 * i));
      EXPECT_EQ(CID::Contenido(trozos[i]), c.trozos[i].second ? "\n\t\t\t" : "");
    }
    if (c.tamano == 130) {
      EXPECT_EQ(CID::Atributo(trozos[2], "Data"), "00AB");
    }
    EXPECT_EQ(Junta(cid, "MAP"), Muestra(mapa));
  }
}

// A second merge, into a merged CID or into one an older merge left with
// another maker's Private among its own, leaves one set; what is not the
// maker's merge stays where it was, and every output is SCL.
TEST_F(Sclmerge, MergingAgainLeavesOneSetAndKeepsForeignElements) {
  const PartesCPT cpt = PartesCPT::De(Muestra("CFG_PDVF1000.cpt"));
  const std::vector<std::string> esperados = Esperados(cpt.DatosCFG().size(), cpt.DatosPRF().size(), 64);
  struct Caso {
    const char* cid;
    std::vector<std::string> ajenos;  // the access point's other elements, in order
  };
  for (const Caso& c : {Caso{"fusionado_antes.cid", {"Private", "Server"}}, Caso{"prefijo_scl.cid", {"Private", "Server"}},
                        Caso{"plano.cid", {"Server"}}}) {
    SCOPED_TRACE(c.cid);
    ASSERT_EQ(Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / c.cid, dir() / "uno.cid", kMuestras / "mapa_64.bin").estado, 0);
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", dir() / "uno.cid", dir() / "dos.cid", kMuestras / "mapa_64.bin");
    ASSERT_EQ(r.estado, 0) << r.salida;
    EXPECT_NE(r.salida.find("Num nodos eliminados:" + std::to_string(esperados.size()) + "  \n"), std::string::npos) << r.salida;
    for (const char* salida : {"uno.cid", "dos.cid"}) {
      const CID cid(dir() / salida);
      ASSERT_TRUE(cid.Cargado());
      EXPECT_TRUE(cid.Valido());
      EXPECT_EQ(Modulos(cid), esperados);
      std::vector<std::string> ajenos;
      for (xmlNodePtr n : cid.Nodos(std::string(kAP) + "/*[not(@vantor:Modulo)]")) ajenos.push_back(reinterpret_cast<const char*>(n->name));
      EXPECT_EQ(ajenos, c.ajenos);
    }
    // The output of the second run is the first one's: same checks, same
    // chunks.
    EXPECT_EQ(prueba::LeeFichero(dir() / "uno.cid"), prueba::LeeFichero(dir() / "dos.cid"));
  }
}

// The maker's attributes are in one namespace, a bare domain name, whatever
// the CID declares: none, ours, or the prefix bound to another one (then
// kept for the CID's own use). Each Private keeps the "type" SCL requires.
TEST_F(Sclmerge, MakerNamespaceIsTheSameWhateverTheCidDeclares) {
  const std::string ns(kNamespaceVantor);
  EXPECT_EQ(ns.find(':'), std::string::npos);
  EXPECT_EQ(ns.find('/'), std::string::npos);
  EXPECT_NE(ns.find('.'), std::string::npos);
  std::string plano = Muestra("plano.cid");
  const std::size_t decl = plano.find(" xmlns:vantor=\"");
  ASSERT_NE(decl, std::string::npos);
  const std::size_t fin = plano.find('"', decl + 15);
  const std::string sin = plano.substr(0, decl) + plano.substr(fin + 1);
  const std::string nuestro = plano.substr(0, decl) + " xmlns:vantor=\"" + ns + "\"" + plano.substr(fin + 1);
  const std::string ajeno = plano.substr(0, decl) + " xmlns:vantor=\"urn:otro:fabricante\"" + plano.substr(fin + 1);
  const PartesCPT cpt = PartesCPT::De(Muestra("CFG_PDVF1000.cpt"));
  const std::vector<std::string> esperados = Esperados(cpt.DatosCFG().size(), cpt.DatosPRF().size(), 64);
  std::vector<std::string> salidas;
  for (const auto& [caso, texto] : {std::pair<const char*, std::string>{"none", sin}, {"ours", nuestro}, {"another", ajeno}}) {
    SCOPED_TRACE(caso);
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", Fichero("entrada.cid", texto), dir() / "nuevo.cid",
                              kMuestras / "mapa_64.bin");
    ASSERT_EQ(r.estado, 0) << r.salida;
    const CID cid(dir() / "nuevo.cid");
    ASSERT_TRUE(cid.Cargado());
    EXPECT_TRUE(cid.Valido());
    EXPECT_EQ(Modulos(cid), esperados);
    for (xmlNodePtr n : cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo]")) {
      EXPECT_EQ(CID::Atributo(n, "type", nullptr), "vantor:" + CID::Atributo(n, "Modulo"));
      for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
        if (a->ns != nullptr) {
          EXPECT_STREQ(reinterpret_cast<const char*>(a->ns->href), kNamespaceVantor);
        }
      }
    }
    const std::string salida = prueba::LeeFichero(dir() / "nuevo.cid");
    EXPECT_NE(salida.find("xmlns:vantor=\"" + ns + "\""), std::string::npos);
    if (std::string(caso) == "another") {
      EXPECT_NE(salida.find("xmlns:vantor=\"urn:otro:fabricante\""), std::string::npos);
    }
    salidas.push_back(salida);
  }
  // The same in every run.
  ASSERT_EQ(Fusiona(kMuestras / "CFG_PDVF1000.cpt", Fichero("entrada.cid", ajeno), dir() / "otra.cid",
                    kMuestras / "mapa_64.bin").estado, 0);
  EXPECT_EQ(prueba::LeeFichero(dir() / "otra.cid"), salidas.back());
}

// A CPT or a map of more than 1 MiB is refused with its line and result 3,
// before the CID is touched; one of exactly 1 MiB merges.
TEST_F(Sclmerge, InputsOverTheSizeLimitAreRefused) {
  ASSERT_EQ(kMaxEntradaSCL, std::size_t{1} << 20);
  const std::string bueno = Muestra("CFG_PDVF1000.cpt");
  const fs::path mapa_grande = Fichero("grande.bin", std::string(kMaxEntradaSCL + 1, '\x5A'));
  const fs::path cpt_grande = Fichero("grande.cpt", bueno + std::string(kMaxEntradaSCL + 1 - bueno.size(), '\0'));
  struct Caso {
    const char* nombre;
    fs::path cpt, mapa;
    const char* linea;
  };
  const Caso casos[] = {
      {"map", kMuestras / "CFG_PDVF1000.cpt", mapa_grande, "] de Mapa de variables mayor de 1048576 octetos\n"},
      {"CPT", cpt_grande, kMuestras / "mapa_1.bin", "] de Logica mayor de 1048576 octetos\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(dir() / "nuevo.cid");
    const Corrida r = Fusiona(c.cpt, kMuestras / "plano.cid", dir() / "nuevo.cid", c.mapa);
    EXPECT_EQ(r.estado, 3) << r.salida;
    EXPECT_EQ(Resultado(), "3");
    EXPECT_NE(r.salida.find(c.linea), std::string::npos) << r.salida;
    EXPECT_NE(Log().find(c.linea), std::string::npos);
    EXPECT_FALSE(fs::exists(dir() / "nuevo.cid"));
  }
  const std::string limite(kMaxEntradaSCL, '\x5A');
  const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "nuevo.cid",
                            Fichero("limite.bin", limite));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(Junta(CID(dir() / "nuevo.cid"), "MAP"), limite);
}

// The samples meant to be merged are complete SCL of the edition they state
// (2007B4), and so is what the merge makes of them, checked against the
// shipped schema; a CID with an element SCL does not know in its IED is
// refused by the schema before and after.
TEST_F(Sclmerge, CompleteCidStaysValidSclAndJunkIsRefused) {
  for (const char* muestra : {"plano.cid", "otro_fabricante.cid", "fusionado_antes.cid", "prefijo_scl.cid",
                              "server_en_segundo_ap.cid", "tipo_en_minusculas.cid", "sin_ied.cid"}) {
    SCOPED_TRACE(muestra);
    EXPECT_TRUE(CID(kMuestras / muestra).Valido());
  }
  int cids = 0;
  for (const auto& e : fs::directory_iterator(kMuestras)) {
    if (e.path().extension() != ".cid" || e.path().filename() == "no_xml.cid") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++cids;
    EXPECT_EQ(Edicion(CID(e.path())), "2007B4");
  }
  EXPECT_GE(cids, 8);
  std::string basura = Muestra("otro_fabricante.cid");
  const std::size_t servicios = basura.find("<Services/>");
  ASSERT_NE(servicios, std::string::npos);
  basura.insert(servicios + 11, "\n    <Basura/>");
  for (const auto& [nombre, texto, valido] : {std::tuple{"completo.cid", Muestra("otro_fabricante.cid"), true},
                                              std::tuple{"basura.cid", basura, false}}) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(CID(Fichero(nombre, texto)).Valido(), valido);
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", dir() / nombre, dir() / "nuevo.cid", kMuestras / "mapa_64.bin");
    ASSERT_EQ(r.estado, 0) << r.salida;
    const CID salida(dir() / "nuevo.cid");
    ASSERT_TRUE(salida.Cargado());
    EXPECT_EQ(salida.Valido(), valido);
    EXPECT_EQ(Edicion(salida), "2007B4");
    EXPECT_EQ(salida.Nodos(std::string(kAP) + "/scl:Server/scl:LDevice/scl:LN0").size(), 1u);
  }
}

TEST_F(Sclmerge, MapCheckFollowsEveryMapByte) {
  std::string mapa = Muestra("mapa_64.bin");
  std::vector<std::string> checks;
  for (int i : {-1, 0, 63}) {
    if (i >= 0) mapa[static_cast<std::size_t>(i)] ^= 0x01;
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "nuevo.cid", Fichero("m.bin", mapa));
    ASSERT_EQ(r.estado, 0) << r.salida;
    const CID cid(dir() / "nuevo.cid");
    checks.push_back(CID::Atributo(cid.Nodos("//*[@vantor:Modulo='VarMap']").at(0), "lrc"));
    if (i >= 0) mapa[static_cast<std::size_t>(i)] ^= 0x01;
  }
  EXPECT_NE(checks[0], checks[1]);
  EXPECT_NE(checks[0], checks[2]);
  EXPECT_NE(checks[1], checks[2]);
}

// Inputs the merge refuses: the result in the exit code and the result
// file, and never a destination (an old one stays as it was).
TEST_F(Sclmerge, RefusedInputsLeaveNoDestination) {
  const std::string bueno = Muestra("CFG_PDVF1000.cpt");
  const PartesCPT partes = PartesCPT::De(bueno);
  auto con = [&](auto cambio) {
    PartesCPT p = partes;
    cambio(p);
    return p.Bytes();
  };
  struct Caso {
    const char* nombre;
    std::string cpt;  // empty: none
    std::string cid;
    std::string mapa;  // a sample's name, "" for none, "vacio" for an empty one
    int resultado;
    const char* linea;  // in the program's output
  };
  const std::string cid_dir = (kMuestras / "plano.cid").string();
  const std::vector<Caso> casos = {
      {"CID missing", bueno, (dir() / "falta.cid").string(), "mapa_1.bin", 255,
       "!ERROR!:Fichero [" },
      {"not XML", bueno, (kMuestras / "no_xml.cid").string(), "mapa_1.bin", 255, "Failed to load DOM from .CID "},
      {"no IED", bueno, (kMuestras / "sin_ied.cid").string(), "mapa_1.bin", 2, "!ERROR!:Aadiendo CPT ["},
      {"type in other case", bueno, (kMuestras / "tipo_en_minusculas.cid").string(), "mapa_1.bin", 2, "FILE LOG"},
      {"no access point in the IED", bueno, (kMuestras / "sin_accesspoint.cid").string(), "mapa_1.bin", 255,
       "HRCALL Failed: Server fuera del AccessPoint"},
      {"Server in a second access point", bueno, (kMuestras / "server_en_segundo_ap.cid").string(), "mapa_1.bin", 255,
       "HRCALL Failed: Server fuera del AccessPoint"},
      {"CPT missing", "", cid_dir, "mapa_1.bin", 1, "de Logica no existe\n"},
      {"map missing", bueno, cid_dir, "", 3, "de Mapa de variables no existe\n"},
      {"map empty", bueno, cid_dir, "vacio", 3, "!ERROR!:Aadiendo CPT"},
      {"CPT empty", std::string(), cid_dir, "mapa_1.bin", 3, "!ERROR!:Aadiendo CPT"},
      {"profile name of 0 bytes", con([](PartesCPT& p) { p.n = 0; }), cid_dir, "mapa_1.bin", 3, "Aadiendo"},
      {"other profile", con([](PartesCPT& p) { p.nombre = "PDVF10000A010204"; }), cid_dir, "mapa_1.bin", 2, "Aadiendo"},
      {"checksum count 0", con([](PartesCPT& p) { p.k = 0; }), cid_dir, "mapa_1.bin", 3, "Num ChkSum:0\n"},
      {"checksums past the end", con([](PartesCPT& p) { p.k = 0x40000000; }), cid_dir, "mapa_1.bin", 3, "Aadiendo"},
      {"CFG block shorter than its head", con([](PartesCPT& p) { p.bloque_c.resize(5); }), cid_dir, "mapa_1.bin", 3, "long:[5]"},
      {"S1 past its block", con([](PartesCPT& p) { Pon32(p.bloque_c, 0, static_cast<uint32_t>(p.bloque_c.size() - 5)); }),
       cid_dir, "mapa_1.bin", 3, "Aadiendo"},
      {"L1 past the end", con([](PartesCPT& p) { p.l1 = 0x7FFFFFFF; }), cid_dir, "mapa_1.bin", 3, "Aadiendo"},
      {"P past its block", con([](PartesCPT& p) { Pon32(p.bloque_z, 0, static_cast<uint32_t>(p.bloque_z.size() + 1)); }),
       cid_dir, "mapa_1.bin", 3, "Aadiendo"},
      {"P below its head", con([](PartesCPT& p) { Pon32(p.bloque_z, 0, 29); }), cid_dir, "mapa_1.bin", 3, "Aadiendo"},
      {"PRF block of 29 bytes", con([](PartesCPT& p) { p.bloque_z.resize(29); }), cid_dir, "mapa_1.bin", 3, "long:[29]"},
      {"L2 past the end", con([](PartesCPT& p) { p.l2 = static_cast<uint32_t>(p.bloque_z.size() + 1); }), cid_dir,
       "mapa_1.bin", 3, "Aadiendo"},
      {"last byte cut", bueno.substr(0, bueno.size() - 1), cid_dir, "mapa_1.bin", 3, "Aadiendo"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(dir() / "Result_sclmerge.txt");
    const fs::path cpt = c.cpt.empty() && std::string(c.nombre) == "CPT missing" ? dir() / "falta.cpt" : Fichero("e.cpt", c.cpt);
    const fs::path mapa = c.mapa.empty() ? dir() / "falta.bin" : c.mapa == "vacio" ? Fichero("vacio.bin", "") : kMuestras / c.mapa;
    Fichero("viejo.cid", "antes");
    const Corrida r = Fusiona(cpt, c.cid, dir() / "nuevo.cid", mapa);
    EXPECT_EQ(r.estado, c.resultado) << r.salida;
    EXPECT_EQ(Resultado(), std::to_string(c.resultado == 255 ? -1 : c.resultado));
    EXPECT_NE(r.salida.find(c.linea), std::string::npos) << r.salida;
    EXPECT_FALSE(fs::exists(dir() / "nuevo.cid"));
    const Corrida r2 = Fusiona(cpt, c.cid, dir() / "viejo.cid", mapa);
    EXPECT_EQ(r2.estado, c.resultado);
    EXPECT_EQ(prueba::LeeFichero(dir() / "viejo.cid"), "antes");
  }
  // The whole CID path is named.
  const Corrida r = Fusiona(Fichero("e.cpt", bueno), dir() / "falta.cid", dir() / "nuevo.cid", kMuestras / "mapa_1.bin");
  EXPECT_NE(r.salida.find("!ERROR!:Fichero [" + (dir() / "falta.cid").string() + "] CID no existe\n"), std::string::npos)
      << r.salida;
}

// Any profile name length and checksum count the file holds, and bytes
// after the profile block, are taken.
TEST_F(Sclmerge, LongNamesManyChecksumsAndTrailingBytesMerge) {
  PartesCPT p = PartesCPT::De(Muestra("CFG_PDVF1000.cpt"));
  p.nombre = std::string(30, 'N');
  p.checksums = {0x1234, 0x00FF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFF};
  p.cola = "basura";
  std::string cid = Muestra("plano.cid");
  cid.replace(cid.find(kTipo), kTipo.size(), p.nombre);
  const Corrida r = Fusiona(Fichero("largo.cpt", p.Bytes()), Fichero("largo.cid", cid), dir() / "nuevo.cid", kMuestras / "mapa_1.bin");
  ASSERT_EQ(r.estado, 0) << r.salida;
  const CID salida(dir() / "nuevo.cid");
  const xmlNodePtr logica = salida.Nodos("//*[@vantor:Modulo='Logica']").at(0);
  EXPECT_EQ(CID::Atributo(logica, "NumChkSum"), "11");
  EXPECT_EQ(CID::Atributo(logica, "ChkSum"), "1234, 00FF, 0001, 0002, 0003, 0004, 0005, 0006, 0007, 0008, FFFFFFFF");
  EXPECT_EQ(CID::Atributo(logica, "Perfil"), p.nombre);
  // One checksum: no separator.
  p.checksums = {0x00FF};
  ASSERT_EQ(Fusiona(Fichero("uno.cpt", p.Bytes()), dir() / "largo.cid", dir() / "nuevo.cid", kMuestras / "mapa_1.bin").estado, 0);
  const CID uno(dir() / "nuevo.cid");
  EXPECT_EQ(CID::Atributo(uno.Nodos("//*[@vantor:Modulo='Logica']").at(0), "ChkSum"), "00FF");
}

// Every cut of the compact file is refused before anything is written into
// the document; the sweep runs in process.
TEST(SclmergeNucleo, EveryTruncatedCptIsRefused) {
  FijaRegistroActivo(false);
  const std::string f = Muestra("CFG_PDVF1000.cpt");
  const std::string cid = Muestra("plano.cid");
  const std::vector<uint8_t> mapa{1, 2, 3};
  for (std::size_t n = 0; n <= f.size(); ++n) {
    xmlDocPtr doc = xmlReadMemory(cid.data(), static_cast<int>(cid.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    const std::vector<uint8_t> cpt(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(FusionaDatosEnCID(cpt, doc, &mapa, "m.bin"), n == f.size() ? 0 : 3) << n;
    xmlFreeDoc(doc);
  }
  FijaRegistroActivo(true);
}

// Every sample configuration's compact file merges into a CID typed with
// its profile, and gives back its compiled file and its configuration.
TEST_F(Sclmerge, EverySampleCompactFileMerges) {
  int vistos = 0;
  for (const auto& e : fs::directory_iterator(kMuestras)) {
    if (e.path().extension() != ".cpt") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++vistos;
    const PartesCPT cpt = PartesCPT::De(prueba::LeeFichero(e.path()));
    std::string cid = Muestra("plano.cid");
    cid.replace(cid.find(kTipo), kTipo.size(), cpt.nombre);
    const Corrida r = Fusiona(e.path(), Fichero("e.cid", cid), dir() / "nuevo.cid", kMuestras / "mapa_63.bin");
    ASSERT_EQ(r.estado, 0) << r.salida;
    const CID salida(dir() / "nuevo.cid");
    EXPECT_TRUE(salida.Valido());
    EXPECT_EQ(Modulos(salida), Esperados(cpt.DatosCFG().size(), cpt.DatosPRF().size(), 63));
    fs::path cmp = e.path();
    EXPECT_EQ(Junta(salida, "CFG"), prueba::LeeFichero(cmp.replace_extension(".cmp")));
    prueba::EscribeFichero(dir() / "perfil.zip", Junta(salida, "PRF").substr(26));
    EXPECT_EQ(EntradaZip(dir() / "perfil.zip", "temp_1.dat"),
              prueba::LeeFichero(fs::path(SETARA_DIR_DATOS) / "configs" / e.path().filename().replace_extension(".cfp")));
  }
  EXPECT_GE(vistos, 9);
}

// A compact file written by libFICHERO.so from a sample configuration and
// its device profile merges like the generator's: the same profile fields,
// and chunks that give back the compiled configuration and the ".cfp".
TEST_F(Sclmerge, CompactFileFromTheLibraryMerges) {
  const fs::path cfp = fs::path(SETARA_DIR_DATOS) / "configs" / "CFG_PDVF1000.cfp";
  const fs::path perfil =
      fs::path(SETARA_DIR_DATOS) / "programdata" / "Vantor" / "Setara-DataBase" / "PerfilesProcome" / "PDVF1000.prp";
  fs::copy_file(cfp, dir() / "CFG_PDVF1000.cfp");
  fs::copy_file(kMuestras / "CFG_PDVF1000.cmp", dir() / "CFG_PDVF1000.cmp");
  {
    prueba::LibFichero lib;
    ASSERT_NE(lib.GenerarFicheroCompacto, nullptr);
    ASSERT_EQ(lib.GenerarFicheroCompacto((dir() / "CFG_PDVF1000.cfp").c_str(), perfil.c_str(), "CFG_PDVF1000", "1.05",
                                         "4660"),
              0);
  }
  const PartesCPT cpt = PartesCPT::De(prueba::LeeFichero(dir() / "CFG_PDVF1000.cpt"));
  const PartesCPT muestra = PartesCPT::De(Muestra("CFG_PDVF1000.cpt"));
  EXPECT_EQ(cpt.nombre, muestra.nombre);
  EXPECT_EQ(cpt.checksums, muestra.checksums);
  EXPECT_EQ(cpt.bloque_c, muestra.bloque_c);

  const Corrida r = Fusiona(dir() / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "nuevo.cid", kMuestras / "mapa_130.bin");
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(Resultado(), "0");
  const CID cid(dir() / "nuevo.cid");
  ASSERT_TRUE(cid.Cargado());
  EXPECT_TRUE(cid.Valido());
  EXPECT_EQ(Modulos(cid), Esperados(cpt.DatosCFG().size(), cpt.DatosPRF().size(), 130));
  EXPECT_EQ(Junta(cid, "CFG"), Muestra("CFG_PDVF1000.cmp"));
  EXPECT_EQ(Junta(cid, "MAP"), Muestra("mapa_130.bin"));
  const std::string prf = Junta(cid, "PRF");
  ASSERT_EQ(prf, cpt.DatosPRF());
  prueba::EscribeFichero(dir() / "perfil.zip", prf.substr(26));
  EXPECT_EQ(EntradaZip(dir() / "perfil.zip", "temp_1.dat"), prueba::LeeFichero(cfp));
  const xmlNodePtr logica = cid.Nodos(std::string(kAP) + "/scl:Private[@vantor:Modulo='Logica']").at(0);
  EXPECT_EQ(CID::Atributo(logica, "name"), "CFG_PDVF1000");
  EXPECT_EQ(CID::Atributo(logica, "version"), "0069");
  EXPECT_EQ(CID::Atributo(logica, "lrc"), "1234");
  EXPECT_EQ(CID::Atributo(logica, "Perfil"), kTipo);
  EXPECT_EQ(CID::Atributo(logica, "ChkSum"), "123456, ABCD");
}

// libxml2 running out of memory at each of its allocations in turn, either
// for that one allocation or from it on: whenever an allocation the merge
// needed was refused it answers 3 (a chunk that could not be added is never
// a merged file), it never crashes or leaks, and it merges once there is
// memory enough. A refusal the merge could do without (the indentation
// between elements) may still merge, but only into the whole document.
int g_asignaciones_quedan = -1;
bool g_solo_una = false;
int g_negadas = 0;
bool Asigna() {
  if (g_asignaciones_quedan == 0) {
    ++g_negadas;
    if (g_solo_una) g_asignaciones_quedan = -1;
    return false;
  }
  if (g_asignaciones_quedan > 0) --g_asignaciones_quedan;
  return true;
}
void* MallocLimitado(size_t n) { return Asigna() ? std::malloc(n) : nullptr; }
void* ReallocLimitado(void* p, size_t n) { return Asigna() ? std::realloc(p, n) : nullptr; }
char* StrdupLimitado(const char* t) { return Asigna() ? strdup(t) : nullptr; }

// The document as text without the blank text between its elements (the
// indentation).
void QuitaBlancos(xmlNodePtr n) {
  for (xmlNodePtr c = n->children; c != nullptr;) {
    xmlNodePtr siguiente = c->next;
    if (xmlIsBlankNode(c)) {
      xmlUnlinkNode(c);
      xmlFreeNode(c);
    } else {
      QuitaBlancos(c);
    }
    c = siguiente;
  }
}
std::string SinSangria(xmlDocPtr doc) {
  QuitaBlancos(reinterpret_cast<xmlNodePtr>(doc));
  xmlChar* texto = nullptr;
  int longitud = 0;
  xmlDocDumpMemory(doc, &texto, &longitud);
  std::string s(reinterpret_cast<const char*>(texto), static_cast<std::size_t>(longitud));
  xmlFree(texto);
  return s;
}

TEST(SclmergeNucleo, OutOfMemoryAtEveryDocumentAllocation) {
  FijaRegistroActivo(false);
  xmlFreeFunc libera = nullptr;
  xmlMallocFunc asigna = nullptr;
  xmlReallocFunc reasigna = nullptr;
  xmlStrdupFunc duplica = nullptr;
  xmlMemGet(&libera, &asigna, &reasigna, &duplica);
  xmlMemSetup(std::free, MallocLimitado, ReallocLimitado, StrdupLimitado);
  // libxml2's complaints about the memory it was refused are not printed.
  void* contexto_errores = xmlStructuredErrorContext;
  xmlStructuredErrorFunc errores = xmlStructuredError;
  xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
  // libxml2's own allocator, its errors and the log come back however the
  // test ends.
  struct Restaura {
    xmlFreeFunc libera;
    xmlMallocFunc asigna;
    xmlReallocFunc reasigna;
    xmlStrdupFunc duplica;
    void* contexto_errores;
    xmlStructuredErrorFunc errores;
    ~Restaura() {
      g_asignaciones_quedan = -1;
      g_solo_una = false;
      xmlMemSetup(libera, asigna, reasigna, duplica);
      xmlSetStructuredErrorFunc(contexto_errores, errores);
      FijaRegistroActivo(true);
    }
  } restaura{libera, asigna, reasigna, duplica, contexto_errores, errores};
  const std::string f = Muestra("CFG_PDVF1000.cpt");
  const std::vector<uint8_t> cpt(f.begin(), f.end());
  const std::string cid = Muestra("fusionado_antes.cid");
  const std::vector<uint8_t> mapa(130, 0x5A);
  auto lee = [&] { return xmlReadMemory(cid.data(), static_cast<int>(cid.size()), nullptr, nullptr, XML_PARSE_NONET); };
  std::string entero;
  {
    xmlDocPtr doc = lee();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(FusionaDatosEnCID(cpt, doc, &mapa, "m.bin"), 0);
    entero = SinSangria(doc);
    xmlFreeDoc(doc);
  }
  for (const bool solo_una : {false, true}) {
    SCOPED_TRACE(solo_una ? "one allocation refused" : "every allocation refused from one on");
    g_solo_una = solo_una;
    int resultado = -99;
    int n = 0;
    for (; n < 20000; ++n) {
      g_asignaciones_quedan = -1;
      xmlDocPtr doc = lee();
      ASSERT_NE(doc, nullptr);
      g_negadas = 0;
      g_asignaciones_quedan = n;
      resultado = FusionaDatosEnCID(cpt, doc, &mapa, "m.bin");
      g_asignaciones_quedan = -1;
      const bool negada = g_negadas > 0;
      if (!negada) {
        EXPECT_EQ(resultado, 0) << n;
      } else if (resultado == 0) {
        EXPECT_TRUE(SinSangria(doc) == entero) << n << ": merged with a part missing";
      } else {
        EXPECT_EQ(resultado, 3) << n;
      }
      xmlFreeDoc(doc);
      if (!negada) break;
    }
    EXPECT_EQ(resultado, 0);
    EXPECT_GT(n, 100);
  }
}

TEST_F(Sclmerge, WrongArgumentCountWritesNoResultFile) {
  const std::string uso = "Parameters: original.CPT original.CID destination.CID Map.bin\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{"a", "b", "c", "d", "e"}}) {
    SCOPED_TRACE(args.size());
    const Corrida r = Ejecuta(args);
    EXPECT_EQ(r.estado, 255);
    EXPECT_EQ(r.salida, "!ERROR!:" + uso + uso);
    EXPECT_FALSE(Resultado().has_value());
    const std::string log = Log();
    EXPECT_EQ(log.rfind("Starting program. Version 2.0 (", 0), 0u) << log;
    EXPECT_NE(log.find(")\n\n!ERROR!:" + uso), std::string::npos) << log;
  }
}

// Texts from paths are never formats, and an error line keeps 120
// characters of its text.
TEST_F(Sclmerge, PercentSignsAndLongErrorLines) {
  const std::string cpt = Fichero("e.cpt", Muestra("CFG_PDVF1000.cpt")).string();
  const std::string raro = (dir() / "100%s%d%n.cid").string();
  Corrida r = Fusiona(cpt, raro, dir() / "nuevo.cid", kMuestras / "mapa_1.bin");
  EXPECT_EQ(r.estado, 255);
  EXPECT_NE(r.salida.find("!ERROR!:Fichero [" + raro + "] CID no existe\n"), std::string::npos) << r.salida;
  EXPECT_NE(Log().find("+[" + raro + "] +["), std::string::npos) << Log();

  const std::string largo = (dir() / (std::string(150, 'x') + ".cid")).string();
  r = Fusiona(cpt, largo, dir() / "nuevo.cid", kMuestras / "mapa_1.bin");
  const std::string texto = ("Fichero [" + largo + "] CID no existe\n").substr(0, 120);
  ASSERT_EQ(texto.size(), 120u);
  // The cut text loses its line break: the line is the output's last.
  ASSERT_GT(r.salida.size(), texto.size() + 8);
  EXPECT_EQ(r.salida.substr(r.salida.size() - texto.size() - 8), "!ERROR!:" + texto);
  EXPECT_NE(Log().find("!ERROR!:" + texto), std::string::npos);
}

// A CID read in another encoding is saved in UTF-8, declared so.
TEST_F(Sclmerge, CidOfAnotherEncodingIsSavedInUtf8) {
  std::string cid = Muestra("plano.cid");
  cid.replace(cid.find("UTF-8"), 5, "ISO-8859-1");
  cid.replace(cid.find("Subestacion_ejemplo"), 19, "Subestaci\xF3n");
  const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", Fichero("latin1.cid", cid), dir() / "nuevo.cid", kMuestras / "mapa_1.bin");
  ASSERT_EQ(r.estado, 0) << r.salida;
  const std::string salida = prueba::LeeFichero(dir() / "nuevo.cid");
  EXPECT_EQ(salida.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << salida.substr(0, 80);
  EXPECT_NE(salida.find("id=\"Subestaci\xC3\xB3n\""), std::string::npos);
  EXPECT_TRUE(CID(dir() / "nuevo.cid").Valido());
}

// The line a refused save writes after its "HRCALL Failed ... dom->save"
// lines, in the output and in the log: empty when there is none.
std::string MotivoNoGuardado(const std::string& texto) {
  const std::size_t fallo = texto.find("= dom->save\n");
  if (fallo == std::string::npos) return {};
  const std::size_t inicio = fallo + std::strlen("= dom->save\n");
  return texto.substr(inicio, texto.find('\n', inicio) - inicio);
}

// A FIFO or a folder at the destination, or a link to a FIFO, stays as it
// was, and the run says so; through a link to an earlier CID that CID is
// the one replaced.
TEST_F(Sclmerge, DestinationThatIsNotAFileStaysAndALinkIsWrittenThrough) {
  ASSERT_EQ(::mkfifo((dir() / "tubo.cid").c_str(), 0600), 0);
  fs::create_symlink("tubo.cid", dir() / "al_tubo.cid");
  fs::create_directory(dir() / "carpeta.cid");
  for (const char* destino : {"tubo.cid", "al_tubo.cid", "carpeta.cid"}) {
    SCOPED_TRACE(destino);
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / destino,
                              kMuestras / "mapa_1.bin");
    EXPECT_EQ(r.estado, 4) << r.salida;
    EXPECT_EQ(Resultado(), "4");
    const std::string motivo = "Cannot save [" + (dir() / destino).string() + "]: not a regular file";
    EXPECT_EQ(MotivoNoGuardado(r.salida), motivo) << r.salida;
    EXPECT_EQ(MotivoNoGuardado(Log()), motivo) << Log();
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir() / "tubo.cid")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir() / "al_tubo.cid")));
  EXPECT_TRUE(fs::is_empty(dir() / "carpeta.cid"));

  prueba::EscribeFichero(dir() / "anterior.cid", "anterior");
  fs::create_symlink("anterior.cid", dir() / "enlace.cid");
  const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "enlace.cid",
                            kMuestras / "mapa_1.bin");
  EXPECT_EQ(r.estado, 0) << r.salida;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir() / "enlace.cid")));
  EXPECT_NE(prueba::LeeFichero(dir() / "anterior.cid").find("<SCL"), std::string::npos);
}

// A folder another user made in a sticky world-writable folder is never
// written through: a destination at a link of that user's there to the
// user's file, or at a new name, fails with 4 and the system's reason, and
// the file keeps its bytes. The user's own folder there takes the merge.
TEST_F(Sclmerge, NoDestinationIsWrittenThroughAFolderAnotherUserMadeInASharedFolder) {
  const fs::path mio = Fichero("mio.cid", "precious data");
  fs::path ajena;
  const std::string motivo = prueba::CreaCarpetaAjenaEnComun(dir() / "comun", {"out.cid"}, mio, &ajena);
  if (!motivo.empty()) GTEST_SKIP() << motivo;
  for (const char* nombre : {"out.cid", "nuevo.cid"}) {
    SCOPED_TRACE(nombre);
    const Corrida r =
        Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", ajena / nombre, kMuestras / "mapa_1.bin");
    EXPECT_EQ(r.estado, 4) << r.salida;
    EXPECT_EQ(MotivoNoGuardado(r.salida), "Cannot save [" + (ajena / nombre).string() + "]: " + std::strerror(EACCES))
        << r.salida;
  }
  EXPECT_EQ(prueba::LeeFichero(mio), "precious data");
  EXPECT_FALSE(fs::exists(ajena / "nuevo.cid"));
  fs::create_directories(dir() / "comun" / "mia" / "B");
  const fs::path propio = dir() / "comun" / "mia" / "B" / "out.cid";
  const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", propio, kMuestras / "mapa_1.bin");
  EXPECT_EQ(r.estado, 0) << r.salida;
  EXPECT_NE(prueba::LeeFichero(propio).find("<SCL"), std::string::npos);
}

// The current folder is judged like any other: run from a folder another
// user made in a shared folder, where that user's links at the result's and
// the log's names lead to the user's files, the run writes through neither,
// and both files keep their bytes.
TEST_F(Sclmerge, ACurrentFolderAnotherUserMadeInASharedFolderGetsNoResultNorLogThroughItsLinks) {
  const fs::path a = Fichero("a.txt", "precious a");
  const fs::path b = Fichero("b.txt", "precious b");
  fs::path ajena;
  std::string motivo = prueba::CreaCarpetaAjenaEnComun(dir() / "comun", {"Result_sclmerge.txt"}, a, &ajena);
  if (motivo.empty()) motivo = prueba::CreaCarpetaAjenaEnComun(dir() / "comun", {"_sclmerge_Log.txt"}, b, &ajena);
  if (!motivo.empty()) GTEST_SKIP() << motivo;
  en_ = ajena;
  const Corrida r =
      Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "out.cid", kMuestras / "mapa_1.bin");
  EXPECT_NE(r.estado, -1000) << r.salida;
  EXPECT_NE(prueba::LeeFichero(dir() / "out.cid").find("<SCL"), std::string::npos);
  EXPECT_EQ(prueba::LeeFichero(a), "precious a");
  EXPECT_EQ(prueba::LeeFichero(b), "precious b");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ajena / "Result_sclmerge.txt")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ajena / "_sclmerge_Log.txt")));
}

// An output merged again keeps its permissions, a private one staying
// private (through a link, the file it names keeps them); a new output gets
// what the umask leaves.
TEST_F(Sclmerge, AReplacedOutputKeepsItsPermissions) {
  struct Mascara {
    mode_t antes = ::umask(022);
    ~Mascara() { ::umask(antes); }
  } mascara;
  struct Caso {
    const char* destino;
    const char* escrito;
    mode_t antes;  // 0: missing
    mode_t despues;
  };
  const Caso casos[] = {{"privado.cid", "privado.cid", 0600, 0600},
                        {"grupo.cid", "grupo.cid", 0640, 0640},
                        {"a_oculto.cid", "oculto.cid", 0600, 0600},
                        {"nuevo.cid", "nuevo.cid", 0, 0644}};
  fs::create_symlink("oculto.cid", dir() / "a_oculto.cid");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.destino);
    if (c.antes != 0) {
      prueba::EscribeFichero(dir() / c.escrito, "anterior");
      ASSERT_EQ(::chmod((dir() / c.escrito).c_str(), c.antes), 0);
    }
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / c.destino,
                              kMuestras / "mapa_1.bin");
    EXPECT_EQ(r.estado, 0) << r.salida;
    struct stat st {};
    ASSERT_EQ(::stat((dir() / c.escrito).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.despues);
    EXPECT_NE(prueba::LeeFichero(dir() / c.escrito).find("<SCL"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir() / "a_oculto.cid")));
}

// The result file is replaced by a new copy, never cut and written in
// place: another hard link to the old one keeps the last run's result.
// A file size limit below the merged CID is a full disk: the run ends with
// its code and its reason, not by the limit's signal, the destination and
// its other link keep their bytes, and no copy is left beside it.
TEST_F(Sclmerge, AFileSizeLimitIsAFullDiskAndLeavesNoCopy) {
  const fs::path destino = Fichero("destino.cid", "viejo");
  ASSERT_EQ(::link(destino.c_str(), (dir() / "otro_enlace.cid").c_str()), 0);
  const Corrida r = Ejecuta({(kMuestras / "CFG_PDVF1000.cpt").string(), (kMuestras / "plano.cid").string(),
                             destino.string(), (kMuestras / "mapa_1.bin").string()},
                            3000);
  EXPECT_EQ(r.estado, 4) << r.salida << r.errores;
  EXPECT_EQ(Resultado(), "4");
  EXPECT_EQ(MotivoNoGuardado(r.salida), "Cannot save [" + destino.string() + "]: " + std::strerror(EFBIG)) << r.salida;
  EXPECT_EQ(prueba::LeeFichero(destino), "viejo");
  EXPECT_EQ(prueba::LeeFichero(dir() / "otro_enlace.cid"), "viejo");
  for (const auto& e : fs::directory_iterator(dir())) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  // With room, the same run saves.
  EXPECT_EQ(Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", destino, kMuestras / "mapa_1.bin").estado, 0);
  EXPECT_GT(fs::file_size(destino), 3000u);
}

TEST_F(Sclmerge, TheResultFileIsReplacedWhole) {
  prueba::EscribeFichero(dir() / "Result_sclmerge.txt", "7");
  ASSERT_EQ(::link((dir() / "Result_sclmerge.txt").c_str(), (dir() / "enlace_duro.txt").c_str()), 0);
  const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "nuevo.cid",
                            kMuestras / "mapa_1.bin");
  EXPECT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(Resultado(), "0");
  EXPECT_EQ(prueba::LeeFichero(dir() / "enlace_duro.txt"), "7");
}

// A FIFO given as the compact file, the CID or the map is refused at once
// and named, and the run ends as for a file that is not there; nothing is
// written. The run is ended, and fails, if it waits.
TEST_F(Sclmerge, AFifoGivenAsAnInputIsRefusedAtOnceAndNamed) {
  const struct {
    const char* fifo;
    std::size_t argumento;
    int resultado;
    const char* linea;
  } casos[] = {
      {"tubo.cpt", 0, 1, "de Logica no existe\n"},
      {"tubo.cid", 1, 255, "CID no existe\n"},
      {"tubo.bin", 3, 3, "de Mapa de variables no existe\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fifo);
    const fs::path fifo = dir() / c.fifo;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> args = {(kMuestras / "CFG_PDVF1000.cpt").string(), (kMuestras / "plano.cid").string(),
                                     (dir() / "nuevo.cid").string(), (kMuestras / "mapa_1.bin").string()};
    args[c.argumento] = fifo.string();
    const Corrida r = Ejecuta(args);
    EXPECT_EQ(r.estado, c.resultado) << r.salida;
    EXPECT_NE(r.salida.find(c.linea), std::string::npos) << r.salida;
    EXPECT_NE(r.errores.find(fifo.string() + " is not a regular file"), std::string::npos) << r.errores;
    EXPECT_FALSE(fs::exists(dir() / "nuevo.cid"));
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}

TEST_F(Sclmerge, UnwritableDestinationGivesFourAndNoFile) {
  for (const fs::path& destino : {dir() / "no_hay" / "nuevo.cid", fs::path("/proc/nuevo.cid"), dir()}) {
    SCOPED_TRACE(destino.string());
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", destino, kMuestras / "mapa_1.bin");
    EXPECT_EQ(r.estado, 4) << r.salida;
    EXPECT_EQ(Resultado(), "4");
    EXPECT_NE(r.salida.find("HRCALL Failed: "), std::string::npos) << r.salida;
    EXPECT_EQ(r.salida.find("DOM saved"), std::string::npos);
    // The system's reason follows, with the destination's name.
    const std::string motivo = MotivoNoGuardado(r.salida);
    EXPECT_EQ(motivo.rfind("Cannot save [" + destino.string() + "]: ", 0), 0u) << r.salida;
    EXPECT_NE(motivo, "Cannot save [" + destino.string() + "]: ") << r.salida;
    EXPECT_EQ(motivo.find("Success"), std::string::npos) << r.salida;
  }
  EXPECT_FALSE(fs::exists(dir() / "no_hay"));
  std::vector<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dir())) quedan.push_back(e.path().filename().string());
  std::sort(quedan.begin(), quedan.end());
  EXPECT_EQ(quedan, (std::vector<std::string>{"Result_sclmerge.txt", "_sclmerge_Log.txt", "stdout.txt"}));
}

// The log and the result file are written only as regular files, or
// through a link to the file it names: a FIFO nobody reads, a device or a
// folder of their name is left as it was, unwritten, and named on standard
// error; the merge itself goes on and the exit code gives its result.
TEST_F(Sclmerge, LogAndResultThatAreNotFilesAreLeftUnwritten) {
  const char* const nombres[] = {"_sclmerge_Log.txt", "Result_sclmerge.txt"};
  enum class Clase { kFifo, kEnlaceAFifo, kCarpeta, kDispositivo, kEnlaceADispositivo, kEnlaceAFichero };
  const std::pair<Clase, const char*> clases[] = {
      {Clase::kFifo, "FIFO"},           {Clase::kEnlaceAFifo, "link to a FIFO"},
      {Clase::kCarpeta, "folder"},      {Clase::kDispositivo, "device"},
      {Clase::kEnlaceADispositivo, "link to a device"}, {Clase::kEnlaceAFichero, "link to a file"},
  };
  std::string sin_dispositivo;
  for (const auto& [clase, texto] : clases) {
    SCOPED_TRACE(texto);
    std::vector<std::unique_ptr<prueba::VigiaEscritura>> vigias;
    bool hecho = true;
    for (const char* nombre : nombres) {
      const fs::path nodo = dir() / (std::string("nodo") + nombre);
      fs::remove_all(dir() / nombre);
      fs::remove_all(nodo);
      switch (clase) {
        case Clase::kFifo:
          ASSERT_EQ(::mkfifo((dir() / nombre).c_str(), 0600), 0);
          break;
        case Clase::kEnlaceAFifo:
          ASSERT_EQ(::mkfifo(nodo.c_str(), 0600), 0);
          fs::create_symlink(nodo.filename(), dir() / nombre);
          break;
        case Clase::kCarpeta:
          fs::create_directory(dir() / nombre);
          break;
        case Clase::kDispositivo:
        case Clase::kEnlaceADispositivo: {
          const fs::path donde = clase == Clase::kDispositivo ? dir() / nombre : nodo;
          sin_dispositivo = prueba::CreaDispositivo(donde, prueba::Dispositivo::kNulo);
          hecho = hecho && sin_dispositivo.empty();
          if (!sin_dispositivo.empty()) break;
          vigias.push_back(std::make_unique<prueba::VigiaEscritura>(donde));
          if (clase == Clase::kEnlaceADispositivo) fs::create_symlink(nodo.filename(), dir() / nombre);
          break;
        }
        case Clase::kEnlaceAFichero:
          prueba::EscribeFichero(nodo, "anterior");
          fs::create_symlink(nodo.filename(), dir() / nombre);
          break;
      }
    }
    if (!hecho) continue;
    fs::remove(dir() / "nuevo.cid");
    const Corrida r = Fusiona(kMuestras / "CFG_PDVF1000.cpt", kMuestras / "plano.cid", dir() / "nuevo.cid",
                              kMuestras / "mapa_1.bin");
    EXPECT_EQ(r.estado, 0) << r.salida;
    EXPECT_NE(r.salida.find("DOM saved to"), std::string::npos) << r.salida;
    EXPECT_TRUE(CID(dir() / "nuevo.cid").Valido());
    for (const char* nombre : nombres) {
      SCOPED_TRACE(nombre);
      const fs::path path = dir() / nombre;
      const fs::path nodo = dir() / (std::string("nodo") + nombre);
      const bool se_escribe = clase == Clase::kEnlaceAFichero;
      EXPECT_EQ(r.errores.find(std::string(nombre) + ": not a regular file") != std::string::npos, !se_escribe)
          << r.errores;
      switch (clase) {
        case Clase::kFifo:
          EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
          break;
        case Clase::kCarpeta:
          EXPECT_TRUE(fs::is_empty(path));
          break;
        case Clase::kDispositivo:
          EXPECT_TRUE(fs::is_character_file(fs::symlink_status(path)));
          break;
        case Clase::kEnlaceAFifo:
        case Clase::kEnlaceADispositivo:
        case Clase::kEnlaceAFichero:
          EXPECT_TRUE(fs::is_symlink(path));
          break;
      }
    }
    for (const auto& vigia : vigias) EXPECT_FALSE(vigia->Escrito());
    if (clase == Clase::kEnlaceAFichero) {
      EXPECT_EQ(prueba::LeeFichero(dir() / "nodoResult_sclmerge.txt"), "0");
      EXPECT_EQ(prueba::LeeFichero(dir() / "nodo_sclmerge_Log.txt").rfind("Starting program. Version 2.0", 0), 0u);
    }
  }
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
