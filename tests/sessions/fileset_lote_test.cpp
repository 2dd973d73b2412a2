// fileSet settings files through the batch commands with the real XML layer:
// CHECKFILESET of a file written from the device reads every value back
// equal, and SENDSETTINGS of a file with changed values leaves them in the
// test relay's device.

#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <regex>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/sesiones.h"
#include "core/LineaComandos.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/intercambio_cid.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/copias_ajuste.h"
#include "model/textos_valor.h"
#include "model/valores_ajuste.h"
#include "model/diferencias_ajuste.h"
#include "model/recorre_ajustes.h"
#include "platform/text_encoding.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"
#include "sessions/abre_sesion.h"
#include "sessions/comandos_lote.h"
#include "sessions/documentos_xml.h"
#include "sessions/envios_equipo.h"
#include "sessions/fileset_cid.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

std::vector<std::string> Lineas(const std::string& path) {
  std::vector<std::string> v;
  if (!fs::exists(path)) return v;
  const std::string t = prueba::LeeFichero(path);
  for (std::size_t p = 0; p < t.size();) {
    std::size_t f = t.find("\r\n", p);
    if (f == std::string::npos) f = t.size();
    v.push_back(t.substr(p, f - p));
    p = f + 2;
  }
  return v;
}

NODO_AJUSTE* AjusteDe(LOGICAL_DEVICE* ld, const char* acro) {
  int32_t tipo = -1;
  void* p = BuscaElementoLD(ld, acro, &tipo);
  return tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
}

// The text of a setting's PC value in one table (-1: none) through FILESET
// entry i's conversion, as the export writes it; empty when the copy holds
// none.
std::string TextoFileSet(LOGICAL_DEVICE* ld, NODO_AJUSTE* a, int32_t tabla, int32_t i) {
  std::string valor;
  if (!DameTextoValorAjuste(valor, a, false, LOCAL, tabla)) return {};
  std::string convertido;
  if (ConvierteValorATextoCID(ld, convertido, valor.c_str(), i)) valor = convertido;
  return valor;
}

std::string Escapado(const std::string& texto) {
  xmlChar* e = xmlEncodeSpecialChars(nullptr, BAD_CAST texto.c_str());
  std::string s = reinterpret_cast<const char*>(e);
  xmlFree(e);
  return s;
}

// The fileSet file of the device's FILESET entries from its PC copies, as
// the export writes it: each value's text through the entry's conversion, a
// multi-signal group as one list ("00007fff" for a part without value);
// cambios replaces the text of a setting's table ("ACRO" or "SG<t>\ACRO").
std::string FileSetDelEquipo(LOGICAL_DEVICE* ld, const std::map<std::string, std::string>& cambios = {},
                             const std::vector<std::string>& fuera = {}) {
  std::string texto =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>LPDF7200</model>\n"
      "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">";
  for (int32_t i = 0; i < ld->n_fileset; ++i) {
    const ENTRADA_FILESET& e = ld->p_fileset[i];
    NODO_AJUSTE* a = AjusteDe(ld, e.acro_ajuste);
    if (a == nullptr || std::find(fuera.begin(), fuera.end(), e.acro_ajuste) != fuera.end()) continue;
    texto += "\n\t\t<setting intId=\"" + std::string(e.codigo) + "\">";
    if (std::strcmp(e.conversion, "CONVERTMULTISIGUID") == 0) {
      std::string lista;
      for (; i < ld->n_fileset && std::strcmp(ld->p_fileset[i].codigo, e.codigo) == 0; ++i) {
        NODO_AJUSTE* parte = AjusteDe(ld, ld->p_fileset[i].acro_ajuste);
        std::string t = parte != nullptr ? TextoFileSet(ld, parte, -1, i) : std::string();
        if (const auto c = cambios.find(ld->p_fileset[i].acro_ajuste); c != cambios.end()) t = c->second;
        if (!lista.empty()) lista += ",";
        lista += t.empty() ? std::string("00007fff") : t;
      }
      --i;  // the group's last entry
      texto += "\n\t\t\t<value>" + Escapado(lista) + "</value>\n\t\t</setting>";
      continue;
    }
    const int32_t tablas = a->tiene_tablas ? std::min<int32_t>(ld->n_tablas, 32) : 1;
    for (int32_t t = 0; t < tablas; ++t) {
      std::string valor = TextoFileSet(ld, a, a->tiene_tablas ? t : -1, i);
      const std::string nombre = a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + e.acro_ajuste : e.acro_ajuste;
      if (const auto c = cambios.find(nombre); c != cambios.end()) valor = c->second;
      texto += "\n\t\t\t<value";
      if (a->tiene_tablas) texto += " sGrp=\"" + std::to_string(t + 1) + "\"";
      texto += ">" + Escapado(valor) + "</value>";
    }
    texto += "\n\t\t</setting>";
  }
  return texto + "\n\t</vantor_Settings>\n</fileSetVANTOR>\n";
}

// Replaces, in a fileSet file, the text of the values of the setting intId
// whose "sGrp" is a key of textos.
void CambiaValores(const std::string& path, const char* intid, const std::map<std::string, std::string>& textos) {
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr) << path;
  int cambiados = 0;
  for (xmlNodePtr s = xmlDocGetRootElement(doc)->children; s != nullptr; s = s->next) {
    for (xmlNodePtr a = s->children; a != nullptr; a = a->next) {
      xmlChar* id = a->type == XML_ELEMENT_NODE ? xmlGetProp(a, BAD_CAST "intId") : nullptr;
      const bool es = id != nullptr && std::strcmp(reinterpret_cast<char*>(id), intid) == 0;
      xmlFree(id);
      if (!es) continue;
      for (xmlNodePtr v = a->children; v != nullptr; v = v->next) {
        xmlChar* grupo = v->type == XML_ELEMENT_NODE ? xmlGetProp(v, BAD_CAST "sGrp") : nullptr;
        const auto t = grupo != nullptr ? textos.find(reinterpret_cast<char*>(grupo)) : textos.end();
        xmlFree(grupo);
        if (t == textos.end()) continue;
        xmlNodeSetContent(v, BAD_CAST t->second.c_str());
        ++cambiados;
      }
    }
  }
  EXPECT_EQ(cambiados, static_cast<int>(textos.size()));
  EXPECT_GE(xmlSaveFile(path.c_str(), doc), 0);
  xmlFreeDoc(doc);
}

// The intIds of the settings of a fileSet file.
std::vector<std::string> IntIds(const std::string& path) {
  std::vector<std::string> ids;
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  if (doc == nullptr) return ids;
  for (xmlNodePtr s = xmlDocGetRootElement(doc)->children; s != nullptr; s = s->next) {
    for (xmlNodePtr a = s->children; a != nullptr; a = a->next) {
      if (a->type != XML_ELEMENT_NODE) continue;
      xmlChar* id = xmlGetProp(a, BAD_CAST "intId");
      if (id != nullptr) ids.push_back(reinterpret_cast<char*>(id));
      xmlFree(id);
    }
  }
  xmlFreeDoc(doc);
  return ids;
}

// The tables (sGrp) a kept file gives the setting of that intId, in order.
std::vector<std::string> TablasDe(const std::string& path, const std::string& intid) {
  std::vector<std::string> tablas;
  const std::string texto = prueba::LeeFichero(path);
  const std::size_t inicio = texto.find("intId=\"" + intid + "\"");
  if (inicio == std::string::npos) return tablas;
  const std::size_t fin = texto.find("</setting>", inicio);
  const std::regex grupo("sGrp=\"([0-9]+)\"");
  const std::string ajuste = texto.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
  for (std::sregex_iterator m(ajuste.begin(), ajuste.end(), grupo), e; m != e; ++m) tablas.push_back((*m)[1]);
  return tablas;
}

// The PC texts of every table of every setting a FILESET entry names.
std::map<std::string, std::string> TextosPC(LOGICAL_DEVICE* ld) {
  std::map<std::string, std::string> textos;
  for (int32_t i = 0; i < ld->n_fileset; ++i) {
    NODO_AJUSTE* a = AjusteDe(ld, ld->p_fileset[i].acro_ajuste);
    if (a == nullptr) continue;
    const int32_t tablas = a->tiene_tablas ? std::min<int32_t>(ld->n_tablas, 32) : 1;
    for (int32_t t = 0; t < tablas; ++t) {
      std::string valor;
      if (!DameTextoValorAjuste(valor, a, false, LOCAL, a->tiene_tablas ? t : -1)) valor = "(sin valor)";
      textos[std::to_string(t) + " " + a->acro_aju] = valor;
    }
  }
  return textos;
}

// The lines of a result file in UTF-8 (the file holds Windows-1252).
std::vector<std::string> LineasUtf8(const std::string& path) {
  std::vector<std::string> v = Lineas(path);
  for (std::string& l : v) l = platform::Cp1252ToUtf8(l);
  return v;
}

// A fileSet file of the sample line protection holding the given settings.
std::string FicheroLPDF7200(const std::string& ajustes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>LPDF7200</model>\n"
         "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
         ajustes + "\n\t</vantor_Settings>\n</fileSetVANTOR>\n";
}

// Files the program refuses, each with a valid change beside its fault (the
// length of the line, intId 36, without tables): the lines every settings
// file command writes for it, by the intId they start with and the reason
// they give. Z2_T_FASES (intId 15) takes 0 to 10 s in steps of 0.01 in four
// tables; the position's name (21) holds 33 characters; the gateway (27) is
// an address kept as text.
struct FicheroRechazado {
  const char* nombre;
  std::string ajustes;
  std::vector<std::pair<std::string, std::string>> lineas;  // intId, reason
};

std::vector<FicheroRechazado> FicherosRechazados() {
  const std::string valido = "<setting intId=\"36\"><value>100.0</value></setting>";
  auto Z2 = [&](const std::string& valores) { return valido + "<setting intId=\"15\">" + valores + "</setting>"; };
  auto Tabla1 = [&](const std::string& texto) { return Z2("<value sGrp=\"1\">" + texto + "</value>"); };
  const std::string tipo = "Tipo inválido";
  const std::string rango = "Fuera de rango";
  const std::string paso = "No es un valor válido";
  const std::string tabla = "El equipo no tiene esa tabla";
  const std::string repetido = "Valor repetido";
  return {
      {"a decimal comma", Tabla1("1,5"), {{"15", tipo}}},
      {"a hexadecimal number", Tabla1("0x10"), {{"15", tipo}}},
      {"a plus sign", Tabla1("+1.5"), {{"15", tipo}}},
      {"blanks around the number", Tabla1(" 1.5 "), {{"15", tipo}}},
      {"an exponent", Tabla1("1e0"), {{"15", tipo}}},
      {"more digits than a float holds", Tabla1("9.999999999999998"), {{"15", paso}}},
      {"off the step", Tabla1("0.005"), {{"15", paso}}},
      {"just above the maximum", Tabla1("10.01"), {{"15", rango}}},
      {"far above the maximum", Tabla1("99.50"), {{"15", rango}}},
      {"past 31 bits", Tabla1("2147483648"), {{"15", rango}}},
      {"an empty value", Tabla1(""), {{"15", "Valor vacío"}}},
      {"a table given twice", Z2("<value sGrp=\"1\">0.75</value><value sGrp=\"1\">2.50</value>"), {{"15", repetido}}},
      {"a setting given twice",
       Z2("<value sGrp=\"1\">0.75</value></setting><setting intId=\"15\"><value sGrp=\"1\">2.50</value>"),
       {{"15", repetido}}},
      {"tables 1, 4 and 5 of four",
       Z2("<value sGrp=\"1\">0.75</value><value sGrp=\"4\">1.25</value><value sGrp=\"5\">2.5</value>"),
       {{"15", tabla}}},
      {"table 9", Z2("<value sGrp=\"9\">0.75</value>"), {{"15", tabla}}},
      {"table 2^32 + 1", Z2("<value sGrp=\"4294967297\">0.75</value>"), {{"15", tabla}}},
      {"a text longer than its setting",
       valido + "<setting intId=\"21\"><value>" + std::string(40, 'N') + "</value></setting>",
       {{"21", "Longitud inválida"}}},
      {"an address that is not one", valido + "<setting intId=\"27\"><value>10.20.0.1x</value></setting>",
       {{"27", tipo}}},
      {"an unknown identifier", valido + "<setting intId=\"9999\"><value>1</value></setting>",
       {{"9999", "Identifier not found in profile"}}},
  };
}

// Whether the lines are those of the case, in order, after the first skip.
void CompruebaLineas(const std::vector<std::string>& lineas, std::size_t desde, const FicheroRechazado& c) {
  ASSERT_EQ(lineas.size(), desde + c.lineas.size()) << testing::PrintToString(lineas);
  for (std::size_t i = 0; i < c.lineas.size(); ++i) {
    const std::string& l = lineas[desde + i];
    EXPECT_EQ(l.rfind(c.lineas[i].first + "\t", 0), 0u) << l;
    EXPECT_NE(l.find(c.lineas[i].second), std::string::npos) << l;
  }
}

// The real XML layer with its shipped files, installed as start-up does.
class ConCapaXML : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    const fs::path xml = cfg_->cfg().GetPathWorkXml();
    fs::create_directories(xml);
    fs::copy(fs::path(kDatos) / "programdata/Vantor/Setara/locappdat/xml", xml,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dtd_ = PathDtdXml();
    xsl_ = PathXslXml();
    ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
    FijaDocumentosXML(DocumentosXMLFachada());
    CreaListaSesiones();
    RegistraVentanaNotificaciones(ventana_.Create());
    linea_.SetModoApp("cli");
    linea_.SetModelo("LPDF7200");
    FijaLineaComandosPrograma(&linea_);
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
    PruebaGestorEnVivo::TearDown();
  }
  std::string Fichero(const std::string& nombre, const std::string& contenido) {
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, contenido);
    return path;
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  CLineaComandos linea_;
  VentanaSesiones ventana_;
  std::unique_ptr<ReleProceso> rele_;
  std::string dtd_, xsl_;
  const std::string resultado_ = (dir() / "Resultado.txt").string();
};

class FileSetEmulado : public ConCapaXML {
 protected:
  void SetUp() override {
    ConCapaXML::SetUp();
    if (HasFatalFailure()) return;
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    InicializaGestorExterno();
    ASSERT_TRUE(Inic_ses_cli(resultado_.c_str())) << prueba::LeeFichero(resultado_);
    std::vector<LOGICAL_DEVICE*> lds;
    RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
    ASSERT_EQ(lds.size(), 1u);
    ld_ = lds.front();
    ASSERT_GT(ld_->n_fileset, 0);
  }
  LOGICAL_DEVICE* ld_ = nullptr;
};

// CHECKFILESET of the GETFILESET file, over PC copies holding other values:
// "[0] OK", and every setting of a FILESET entry holds its default again in
// every table.
TEST_F(FileSetEmulado, CheckOfTheGetFileSetFileReadsEveryValueBack) {
  const std::string fichero = (dir() / "fileset.xml").string();
  linea_.SetComando("GETFILESET");
  linea_.SetFilePath(fichero.c_str());
  ASSERT_TRUE(EjecutaComandoFileSet("LPDF7200", "GETFILESET", fichero.c_str(), nullptr, nullptr, resultado_.c_str()))
      << prueba::LeeFichero(resultado_);
  std::vector<std::string> esperados;
  for (int32_t i = 0; i < ld_->n_fileset; ++i) {
    if (esperados.empty() || esperados.back() != ld_->p_fileset[i].codigo) esperados.push_back(ld_->p_fileset[i].codigo);
  }
  ASSERT_EQ(IntIds(fichero), esperados);
  const std::map<std::string, std::string> defecto = TextosPC(ld_);
  for (int32_t i = 0; i < ld_->n_fileset; ++i) {
    NODO_AJUSTE* a = AjusteDe(ld_, ld_->p_fileset[i].acro_ajuste);
    ASSERT_NE(a, nullptr) << ld_->p_fileset[i].acro_ajuste;
    PonValorPorDefecto(a, 0, a->tiene_tablas ? ld_->n_tablas : 1, true, true);
  }
  ASSERT_NE(TextosPC(ld_), defecto);

  fs::remove(resultado_);
  linea_.SetComando("CHECKFILESET");
  ASSERT_TRUE(EjecutaComandoFileSet("LPDF7200", "CHECKFILESET", fichero.c_str(), nullptr, nullptr, resultado_.c_str()))
      << prueba::LeeFichero(resultado_);
  EXPECT_EQ(Lineas(resultado_), std::vector<std::string>{"[0] OK"});
  const std::map<std::string, std::string> leidos = TextosPC(ld_);
  for (const auto& [nombre, texto] : defecto) EXPECT_EQ(leidos.at(nombre), texto) << nombre;
}

// A refused file leaves the PC copies, their presence bits and the count of
// differences as they were, also the values it held before the fault.
TEST_F(FileSetEmulado, CheckOfARefusedFileChangesNothing) {
  ASSERT_TRUE(PonValoresPorDefectoLD(ld_));
  // Z1_X of table 0 changed, in the file's first setting; the faults follow it.
  const std::string bien = FileSetDelEquipo(ld_, {{"SG0\\Z1_X", "7.5"}});
  ASSERT_EQ(bien.find("<setting intId=\"10\">"), bien.find("<setting "));
  const std::size_t segundo = bien.find("</setting>", bien.find("<setting intId=\"11\">"));
  auto Con = [&](std::size_t p, const std::string& que) { return bien.substr(0, p) + que + bien.substr(p); };
  auto Sin = [&](const std::string& que, const std::string& por) {
    std::string t = bien;
    for (std::size_t p = t.find(que); p != std::string::npos; p = t.find(que, p + por.size())) t.replace(p, que.size(), por);
    return t;
  };
  struct Caso {
    const char* nombre;
    std::string texto;
  };
  const Caso casos[] = {
      {"comment in a setting", Con(segundo, "<!-- nota -->")},
      {"foreign element in a setting", Con(segundo, "<ajeno>1</ajeno>")},
      {"text in a setting", Con(segundo, "texto")},
      {"no vantor_Settings", Sin("vantor_Settings", "otros_Settings")},
      {"not well-formed", bien.substr(0, bien.size() / 2)},
  };
  std::map<std::string, uint32_t> bits;
  for (int32_t i = 0; i < ld_->n_fileset; ++i) {
    NODO_AJUSTE* a = AjusteDe(ld_, ld_->p_fileset[i].acro_ajuste);
    if (a != nullptr) bits[a->acro_aju] = a->bits_valor_PC;
  }
  const std::map<std::string, std::string> textos = TextosPC(ld_);
  const int32_t diferencias = ld_->tot_diffs;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(resultado_);
    const std::string fichero = Fichero("refusado.xml", c.texto);
    EXPECT_FALSE(
        EjecutaComandoFileSet("LPDF7200", "CHECKFILESET", fichero.c_str(), nullptr, nullptr, resultado_.c_str()));
    // The status, then why the file could not be read.
    const std::vector<std::string> lineas = Lineas(resultado_);
    ASSERT_EQ(lineas.size(), 2u) << testing::PrintToString(lineas);
    EXPECT_EQ(lineas[0], "[10] Invalid P&C Settings file");
    EXPECT_EQ(TextosPC(ld_), textos);
    for (const auto& [acro, b] : bits) EXPECT_EQ(AjusteDe(ld_, acro.c_str())->bits_valor_PC, b) << acro;
    EXPECT_EQ(ld_->tot_diffs, diferencias);
  }
  // The same file without its fault does change Z1_X.
  fs::remove(resultado_);
  ASSERT_TRUE(EjecutaComandoFileSet("LPDF7200", "CHECKFILESET", Fichero("bien.xml", bien).c_str(), nullptr, nullptr,
                                    resultado_.c_str()))
      << prueba::LeeFichero(resultado_);
  EXPECT_NE(TextosPC(ld_), textos);
}

// Every settings file command checks a file the same way: a file CHECKFILESET
// refuses is one GETFILESET never copies from, with the same lines, and
// whose values never reach the model's copies.
TEST_F(FileSetEmulado, CheckAndGetFileSetRefuseWhatTheSendWouldNotTakeWhole) {
  const std::string destino = (dir() / "copia.xml").string();
  linea_.SetFilePath(destino.c_str());
  const std::map<std::string, std::string> textos = TextosPC(ld_);
  for (const FicheroRechazado& c : FicherosRechazados()) {
    SCOPED_TRACE(c.nombre);
    const std::string fichero = Fichero("rechazado.xml", FicheroLPDF7200(c.ajustes));
    fs::remove(resultado_);
    linea_.SetComando("CHECKFILESET");
    EXPECT_FALSE(
        EjecutaComandoFileSet("LPDF7200", "CHECKFILESET", fichero.c_str(), nullptr, nullptr, resultado_.c_str()));
    std::vector<std::string> lineas = LineasUtf8(resultado_);
    ASSERT_FALSE(lineas.empty());
    EXPECT_EQ(lineas[0], "[10] Invalid P&C Settings file");
    CompruebaLineas(lineas, 1, c);
    const std::vector<std::string> de_check(lineas.begin() + 1, lineas.end());

    fs::remove(resultado_);
    linea_.SetComando("GETFILESET");
    EXPECT_FALSE(EjecutaComandoFileSet("LPDF7200", "GETFILESET", destino.c_str(), fichero.c_str(), nullptr,
                                       resultado_.c_str()));
    lineas = LineasUtf8(resultado_);
    ASSERT_FALSE(lineas.empty());
    EXPECT_EQ(lineas[0], "[5] Invalid input parameters");
    EXPECT_EQ(std::vector<std::string>(lineas.begin() + 1, lineas.end()), de_check);
    EXPECT_FALSE(fs::exists(destino));
  }
  linea_.SetComando("");
}

// The companion CID tool's fileSet file read while the device is built: the
// values it holds reach the PC copies, and the refused ones are shown in the
// text editor; a refused file changes nothing.
TEST_F(FileSetEmulado, CidToolFileSetFile) {
  const std::string fichero = (dir() / "cid.xml").string();
  linea_.SetComando("GETFILESET");
  linea_.SetFilePath(fichero.c_str());
  ASSERT_TRUE(EjecutaComandoFileSet("LPDF7200", "GETFILESET", fichero.c_str(), nullptr, nullptr, resultado_.c_str()));
  linea_.SetComando("");
  CambiaValores(fichero, "10", {{"1", "1.25"}, {"2", "abc"}});
  static std::vector<std::string> mostrados;
  mostrados.clear();
  FijaEditorResultadoCID([](const char* path) {
    mostrados.push_back(prueba::LeeFichero(path));
    return true;
  });
  ASSERT_TRUE(MarcaSeleccionAjustes(ld_, nullptr, true));
  MarcaAjustesGrupo(ld_->p_grp_ajs, 0);
  NODO_AJUSTE* z1 = AjusteDe(ld_, "Z1_X");
  ASSERT_NE(z1, nullptr);
  const std::string antes_1 = TextosPC(ld_).at("1 Z1_X");
  LeeFileSetCID(ld_, fichero.c_str());
  EXPECT_EQ(TextosPC(ld_).at("0 Z1_X"), "1.25");
  EXPECT_EQ(TextosPC(ld_).at("1 Z1_X"), antes_1);
  ASSERT_EQ(mostrados.size(), 1u);
  EXPECT_NE(mostrados[0].find("abc"), std::string::npos) << mostrados[0];
  EXPECT_EQ(ld_->rec_env.ind_gen(), 0);

  // Z1_X changed again, and a foreign element after it.
  CambiaValores(fichero, "10", {{"1", "2.5"}});
  const std::string texto_roto = prueba::LeeFichero(fichero);
  prueba::EscribeFichero(fichero, texto_roto.substr(0, texto_roto.find("</setting>")) + "<ajeno/>" +
                                      texto_roto.substr(texto_roto.find("</setting>")));
  const std::map<std::string, std::string> textos = TextosPC(ld_);
  mostrados.clear();
  LeeFileSetCID(ld_, fichero.c_str());
  EXPECT_EQ(TextosPC(ld_), textos);
  FijaEditorResultadoCID(nullptr);
}

// A clock whose first pause runs a step first: what happens to a session
// while a command waits.
class RelojQueCierra : public prueba::RelojSinPausas {
 public:
  void Espera(uint32_t ms) override {
    if (al_esperar) {
      const std::function<void()> paso = std::move(al_esperar);
      al_esperar = nullptr;
      paso();
    }
    RelojSinPausas::Espera(ms);
  }
  std::function<void()> al_esperar;
};

class FileSetEnRele : public ConCapaXML {
 protected:
  void SetUp() override {
    ConCapaXML::SetUp();
    if (HasFatalFailure()) return;
    prueba::RegistraLPDF7200();
  }
  LOGICAL_DEVICE* Abre(const std::string& descripcion = kDatos + "/rele/sesion_LPDF7200.txt") {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    if (!rele_->Listo() || !rele_->Orden("equipo 1 " + descripcion)) return nullptr;
    return AbreSesionRele();
  }
  // A new session on the relay, in place of the one open (as a new batch
  // run opens one after a link that failed).
  LOGICAL_DEVICE* AbreSesionRele() {
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.sesiones.clear();
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.sesiones.size() != 1 || ventana_.sesiones[0]->p_lds->size() != 1) return nullptr;
    host().Clear();
    return ventana_.sesiones[0]->p_lds->front();
  }
  // The fileSet file of the PC copies, by the writer of GETFILESET: every
  // setting, the text settings among them.
  void EscribeFileSet(LOGICAL_DEVICE* ld, const std::string& path) {
    ASSERT_TRUE(MarcaSeleccionAjustes(ld, nullptr, true));
    MarcaAjustesGrupo(ld->p_grp_ajs, 0);
    ASSERT_TRUE(GetDeviceExportaAjustesXML(path.c_str(), XML_PLANTILLA, true, 0, ld, 0)) << Cajas();
  }
  // The device's values, read from it again.
  void LeeDelEquipo(LOGICAL_DEVICE* ld) { EXPECT_TRUE(PedirAjustes(ld, ventana_.sesiones[0], false, -1)) << Cajas(); }
  static float Real(NODO_AJUSTE* a, int32_t t, int32_t copia) {
    return LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, copia)));
  }
};

// The device's values written as a fileSet file, three of them changed:
// after SENDSETTINGS the device holds the three new values and the others
// as they were. The changed values of Z1_X, marked 'K', are not sent.
TEST_F(FileSetEnRele, SendSettingsOfAFileSetFile) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_GT(ld->n_fileset, 0);
  LeeDelEquipo(ld);
  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  const std::map<std::string, std::string> antes = TextosPC(ld);
  NODO_AJUSTE* z1 = AjusteDe(ld, "Z2_T_FASES");
  ASSERT_NE(z1, nullptr);
  ASSERT_TRUE(z1->tiene_tablas);
  NODO_AJUSTE* k = AjusteDe(ld, "Z1_X");
  ASSERT_NE(k, nullptr);
  ASSERT_TRUE(EsAjusteNoEnviable(k));
  ASSERT_GE(ld->n_tablas, 3);
  // The device's values written as GETFILESET writes them, then three of
  // them changed in the file.
  const std::string xml = (dir() / "fileset.xml").string();
  EscribeFileSet(ld, xml);
  CambiaValores(xml, "15", {{"1", "1.25"}, {"2", "2.5"}, {"3", "3.75"}});
  CambiaValores(xml, "10", {{"1", "33.33"}, {"2", "44.44"}});
  ASSERT_TRUE(ImportaYEnviaAjustes(ld, xml.c_str())) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  LeeDelEquipo(ld);
  EXPECT_FLOAT_EQ(Real(z1, 0, REMOTO), 1.25f);
  EXPECT_FLOAT_EQ(Real(z1, 1, REMOTO), 2.5f);
  EXPECT_FLOAT_EQ(Real(z1, 2, REMOTO), 3.75f);
  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  std::map<std::string, std::string> despues = TextosPC(ld);
  for (const char* cambiado : {"0 Z2_T_FASES", "1 Z2_T_FASES", "2 Z2_T_FASES"}) despues[cambiado] = antes.at(cambiado);
  EXPECT_EQ(despues, antes);
}

// The relay's image of the zones (set 2, group 1: Z2_T_FASES among them) in
// each of the four tables, and of group 1 of set 1 (the general settings,
// the texts among them).
std::vector<std::string> ImagenesAjustes(ReleProceso& rele) {
  std::vector<std::string> v;
  for (int t = 1; t <= 4; ++t) v.push_back(rele.Pregunta("estado 1 imagen 2 " + std::to_string(t) + " 1 0"));
  v.push_back(rele.Pregunta("estado 1 imagen 1 0 1 0"));
  return v;
}

// A file with any fault sends nothing: no settings set (ASDU 65) and no
// change order (ASDU 120) reach the relay, whose images stay as they were,
// and the PC copies keep their values; each fault is its line, and the
// valid change beside it is not sent either.
TEST_F(FileSetEnRele, SendSettingsOfAFileWithAnyFaultSendsNothing) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  LeeDelEquipo(ld);
  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  const std::vector<std::string> imagenes = ImagenesAjustes(*rele_);
  for (const std::string& i : imagenes) ASSERT_EQ(i.rfind("ESTADO ", 0), 0u) << i;
  const std::map<std::string, std::string> textos = TextosPC(ld);
  for (const FicheroRechazado& c : FicherosRechazados()) {
    SCOPED_TRACE(c.nombre);
    const std::string fichero = Fichero("rechazado.xml", FicheroLPDF7200(c.ajustes));
    fs::remove(resultado_);
    rele_->Registro();
    EXPECT_FALSE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str()));
    CompruebaLineas(LineasUtf8(resultado_), 0, c);
    const std::vector<int> tipos = rele_->TiposAsduRecibidos();
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
    EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 120), 0) << testing::PrintToString(tipos);
    EXPECT_EQ(ImagenesAjustes(*rele_), imagenes);
    EXPECT_EQ(TextosPC(ld), textos);
    EXPECT_EQ(ld->rec_env.ind_gen(), 0);
  }
}

// What the file gives is what the device gets: "-0" as zero (not the bits of
// a negative zero), an address kept as text with zeros after it up to its
// size (never the request list's filling).
TEST_F(FileSetEnRele, SendSettingsSendsZeroAndTextsAsWritten) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::string fichero = Fichero("bien.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"1\">-0</value></setting>"
                                                                  "<setting intId=\"27\"><value>10.20.0.1</value></setting>"));
  ASSERT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_FALSE(fs::exists(resultado_)) << prueba::LeeFichero(resultado_);
  // Group 1 of set 1 holds the address's 16 octets as sent.
  std::string esperado;
  for (const char ch : std::string("10.20.0.1")) {
    char x[4];
    std::snprintf(x, sizeof x, "%02x ", static_cast<unsigned char>(ch));
    esperado += x;
  }
  for (int i = 0; i < 7; ++i) esperado += "00 ";
  const std::string imagen = rele_->Pregunta("estado 1 imagen 1 0 1 0");
  EXPECT_NE(imagen.find(esperado), std::string::npos) << imagen;
  LeeDelEquipo(ld);
  NODO_AJUSTE* z2 = AjusteDe(ld, "Z2_T_FASES");
  ASSERT_NE(z2, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO));
  EXPECT_EQ(prueba::Hex(bytes, 4), "00 00 00 00");
}

// A send goes list by list (the settings without tables, then tables 1 to 4),
// each a settings set (ASDU 65) and its change order (ASDU 120). A fault
// after the second change order stops it there: nothing more reaches the
// relay, whose images and order list hold what the lines say, table by
// table, with the true reason. The values the send replaced were kept
// beside the file first, and one send of that file puts them all back.
TEST_F(FileSetEnRele, SendSettingsStopsAtTheFirstFailureAndKeepsWhatItReplaced) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  // Short deadlines: a silent device costs little real time.
  ventana_.sesiones[0]->p_ses_int->datos_com.t_mensaje_red = 300;
  ventana_.sesiones[0]->p_ses_int->datos_com.t_primer_caracter = 100;
  const std::vector<std::string> antes = ImagenesAjustes(*rele_);
  for (const std::string& i : antes) ASSERT_EQ(i.rfind("ESTADO ", 0), 0u) << i;
  std::string ajustes = "<setting intId=\"36\"><value>100</value></setting><setting intId=\"15\">";
  for (int t = 1; t <= 4; ++t) ajustes += "<value sGrp=\"" + std::to_string(t) + "\">0.75</value>";
  const std::string fichero = Fichero("cinco.xml", FicheroLPDF7200(ajustes + "</setting>"));
  const std::string anterior = (dir() / "cinco_anterior.xml").string();

  const std::string nuevos = "tiene los valores enviados";
  const std::string viejos = "conserva sus valores anteriores";
  const std::string desconocido = "desconocido: se perdió el enlace antes de la respuesta a la orden de cambio";
  struct Caso {
    const char* fallo;
    std::string motivo;
    std::string tabla1;  // the settings without tables are new in each case, tables 2 to 4 old
    int ordenes;         // change orders the relay took
  };
  const Caso casos[] = {
      {"tras 1 120 2 rechaza 1 65 1 1", "El equipo rechazó ajustes: Error desconocido (TOO=1)", nuevos, 2},
      {"tras 1 120 2 rechaza 1 120 1 1", "El equipo rechazó la orden de cambio de ajustes: CIN=01H", nuevos, 3},
      // The second order's confirmation lost: the relay took it, the program
      // cannot know.
      {"tras 1 120 2 silencio siempre", "Falla envío ajustes: el equipo dejó de responder", desconocido, 2},
      {"tras 1 120 2 checksum siempre", "Falla envío ajustes: una respuesta del equipo no pasó su suma de comprobación",
       desconocido, 2},
      // Table 1's settings unanswered: no change order follows them.
      {"tras 1 65 2 silencio siempre", "Falla envío ajustes: el equipo dejó de responder", viejos, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    fs::remove(resultado_);
    fs::remove(anterior);
    const std::vector<std::string> ordenes_antes = rele_->OrdenesCambioAjustes(1);
    ASSERT_TRUE(rele_->Orden(c.fallo));
    EXPECT_FALSE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str()));
    const std::vector<std::string> esperadas = {
        c.motivo,
        "Ajustes sin tabla: " + nuevos,
        "Tabla 1: " + c.tabla1,
        "Tabla 2: " + viejos,
        "Tabla 3: " + viejos,
        "Tabla 4: " + viejos,
        "Los valores que el envío sustituye están guardados en " + anterior,
    };
    EXPECT_EQ(LineasUtf8(resultado_), esperadas);
    ASSERT_TRUE(rele_->Orden("silencio 0"));
    ASSERT_TRUE(rele_->Orden("checksum 0"));
    // What the relay holds: the settings without tables and table 1 (but
    // when its settings never got their order) changed, no other table.
    const std::vector<std::string> despues = ImagenesAjustes(*rele_);
    EXPECT_NE(despues[4], antes[4]);
    EXPECT_EQ(despues[0] != antes[0], c.ordenes >= 2);
    for (int t = 1; t < 4; ++t) EXPECT_EQ(despues[static_cast<std::size_t>(t)], antes[static_cast<std::size_t>(t)]) << t;
    // Nothing after the failure: no further change order.
    const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
    EXPECT_EQ(ordenes.size(), ordenes_antes.size() + static_cast<std::size_t>(c.ordenes));
    // The kept values, sent as they are, put the device back, once the link
    // is up again.
    ASSERT_TRUE(fs::is_regular_file(anterior));
    ld = AbreSesionRele();
    ASSERT_NE(ld, nullptr) << Cajas();
    ventana_.sesiones[0]->p_ses_int->datos_com.t_mensaje_red = 300;
    ventana_.sesiones[0]->p_ses_int->datos_com.t_primer_caracter = 100;
    fs::remove(resultado_);
    EXPECT_TRUE(ImportaYEnviaAjustes(ld, anterior.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    EXPECT_EQ(ImagenesAjustes(*rele_), antes);
    fs::remove(dir() / "cinco_anterior_anterior.xml");
  }
  // The connection closed before the second order's confirmation went
  // out: the device took the order, and its answer comes on the line
  // opened again, once the device identified. No failure: the send goes on
  // to the end, each order once.
  fs::remove(resultado_);
  const std::vector<std::string> ordenes_antes = rele_->OrdenesCambioAjustes(1);
  ASSERT_TRUE(rele_->Orden("tras 1 120 2 cierra"));
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes_antes.size() + 5);
  const std::vector<std::string> enviadas = ImagenesAjustes(*rele_);
  for (std::size_t t = 0; t < enviadas.size(); ++t) EXPECT_NE(enviadas[t], antes[t]) << t;
}

// One spoiled answer never leaves the link an answer behind: a read that
// found no data at its first poll, or whose answer was lost, never puts
// another table's values in the kept file or in the device. Afterwards the
// relay holds no settings set waiting for an order, each table holds its old
// value or the file's, the result names no refusal the device never made,
// and the kept values put the device back.
TEST_F(FileSetEnRele, ASpoiledAnswerNeverPutsAnotherTablesValuesAnywhere) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ventana_.sesiones[0]->p_ses_int->datos_com.t_mensaje_red = 300;
  ventana_.sesiones[0]->p_ses_int->datos_com.t_primer_caracter = 100;
  const std::vector<std::string> antes = ImagenesAjustes(*rele_);
  const std::string fichero = Fichero(
      "dos.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"1\">1.11</value><value sGrp=\"2\">2.22</value>"
                                 "</setting>"));
  const std::string vuelta = Fichero(
      "vuelta.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"1\">0.41</value><value sGrp=\"2\">0.42</value>"
                                    "</setting>"));
  const std::string anterior = (dir() / "dos_anterior.xml").string();
  struct Caso {
    const char* fallo;
    bool envia;  // the send goes whole
  };
  const Caso casos[] = {
      // The device answers "no data" to the first poll of the second read
      // while it holds the answer: polled again, never asked again.
      {"tras 1 67 2 sindatos 1", true},
      {"tras 1 67 3 sindatos 2", true},
      // The answer to a read, or its confirmation, lost on a line of one try.
      {"tras 1 67 2 silencio 1", false},
      {"tras 1 67 1 silencio 1", false},
      {"tras 1 67 4 retardo 1000 1", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    fs::remove(resultado_);
    fs::remove(anterior);
    ASSERT_TRUE(rele_->Orden(c.fallo));
    const bool enviado = ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str());
    const std::string lineas = prueba::LeeFichero(resultado_);
    if (c.envia) {
      EXPECT_TRUE(enviado) << lineas;
    }
    EXPECT_EQ(lineas.find("TOO="), std::string::npos) << lineas;
    for (const char* f : {"sindatos 0", "silencio 0", "retardo 0 0"}) ASSERT_TRUE(rele_->Orden(f));
    for (int t = 1; t <= 4; ++t) {
      EXPECT_EQ(rele_->Pregunta("estado 1 pendiente 2 " + std::to_string(t) + " 1 0"), "ESTADO -") << t;
    }
    // Read again on a clean link: tables 3 and 4 untouched, tables 1 and 2
    // as they were or as the file has them, never another table's value.
    LeeDelEquipo(ld);
    NODO_AJUSTE* z2 = AjusteDe(ld, "Z2_T_FASES");
    ASSERT_NE(z2, nullptr);
    const float t1 = Real(z2, 0, REMOTO);
    const float t2 = Real(z2, 1, REMOTO);
    EXPECT_TRUE(t1 == 0.41f || t1 == 1.11f) << t1;
    EXPECT_TRUE(t2 == 0.42f || t2 == 2.22f) << t2;
    if (c.envia) {
      EXPECT_FLOAT_EQ(t1, 1.11f);
      EXPECT_FLOAT_EQ(t2, 2.22f);
    }
    EXPECT_FLOAT_EQ(Real(z2, 2, REMOTO), 0.43f);
    EXPECT_FLOAT_EQ(Real(z2, 3, REMOTO), 0.44f);
    // The kept values are the device's: sent back, each table the kept file
    // gives is as it was (a table it lacks is named as not kept). The other
    // file then puts back the rest.
    if (fs::is_regular_file(anterior)) {
      const std::vector<std::string> tablas = TablasDe(anterior, "15");
      EXPECT_FALSE(tablas.empty());
      fs::remove(resultado_);
      EXPECT_TRUE(ImportaYEnviaAjustes(ld, anterior.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
      const std::vector<std::string> vuelto = ImagenesAjustes(*rele_);
      for (const std::string& t : tablas) {
        const std::size_t k = static_cast<std::size_t>(std::stoi(t) - 1);
        ASSERT_LT(k, 4u) << t;
        EXPECT_EQ(vuelto[k], antes[k]) << "table " << t;
      }
    }
    fs::remove(resultado_);
    EXPECT_TRUE(ImportaYEnviaAjustes(ld, vuelta.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    EXPECT_EQ(ImagenesAjustes(*rele_), antes);
    fs::remove(dir() / "dos_anterior_anterior.xml");
    fs::remove(dir() / "vuelta_anterior.xml");
  }
}

// The read of the values a send replaces leaves the device's count of
// differences equal to the differences its settings mark, whatever the PC
// and device copies held before: a device copy that no longer was the
// device's (a table differing from the PC copy until the read) is weighed
// again, not given its old mark back.
TEST_F(FileSetEnRele, TheReadBeforeASendKeepsTheCountOfDifferences) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  LeeDelEquipo(ld);
  IgualaValoresPCyRele(ld, COPIA_RELE_A_PC);
  auto Marcadas = [&] {
    int n = 0;
    RecorreAjustes(ld->p_grp_ajs, [&](NODO_AJUSTE* a) { n += __builtin_popcount(a->bits_diff); });
    return n;
  };
  ASSERT_EQ(ld->tot_diffs, Marcadas());
  NODO_AJUSTE* z2 = AjusteDe(ld, "Z2_T_FASES");
  ASSERT_NE(z2, nullptr);
  // The device copy of table 1 stale: it differs from the PC copy.
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(z2, 0, REMOTO)), 9.99f);
  ActualizaDiferenciaAjuste(z2, 0);
  ASSERT_EQ(ld->tot_diffs, 1);
  const std::string fichero =
      Fichero("z2.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"2\">2.22</value></setting>"));
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(ld->tot_diffs, Marcadas());
  EXPECT_GE(ld->tot_diffs, 0);
  LeeDelEquipo(ld);
  EXPECT_EQ(ld->tot_diffs, Marcadas());
}

// A read after one whose answer was lost shows the device's tables and its
// active table: the answer left in the device is emptied, never taken for
// the next question (a settings set read as the active table).
TEST_F(FileSetEnRele, AReadAfterALostAnswerShowsWhatTheDeviceHolds) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ventana_.sesiones[0]->p_ses_int->datos_com.t_mensaje_red = 300;
  ventana_.sesiones[0]->p_ses_int->datos_com.t_primer_caracter = 100;
  LeeDelEquipo(ld);
  ASSERT_NE(ld->p_acc_tabla_activa, nullptr);
  ASSERT_NE(ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva, nullptr);
  const int32_t activa = ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva->eco_rele;
  for (const char* fallo : {"tras 1 67 1 silencio 1", "tras 1 67 2 silencio 1", "tras 1 69 1 silencio 1",
                            "tras 1 67 1 sindatos 1"}) {
    SCOPED_TRACE(fallo);
    ASSERT_TRUE(rele_->Orden(fallo));
    PedirAjustes(ld, ventana_.sesiones[0], false, -1);
    ASSERT_TRUE(rele_->Orden("silencio 0"));
    ASSERT_TRUE(rele_->Orden("sindatos 0"));
    host().Clear();
    ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva->eco_rele = -1;
    LeeDelEquipo(ld);
    EXPECT_EQ(ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva->eco_rele, activa);
    NODO_AJUSTE* z2 = AjusteDe(ld, "Z2_T_FASES");
    ASSERT_NE(z2, nullptr);
    EXPECT_FLOAT_EQ(Real(z2, 0, REMOTO), 0.41f);
    EXPECT_FLOAT_EQ(Real(z2, 1, REMOTO), 0.42f);
    EXPECT_FLOAT_EQ(Real(z2, 2, REMOTO), 0.43f);
    EXPECT_FLOAT_EQ(Real(z2, 3, REMOTO), 0.44f);
  }
}

// The kept values never replace a file: a name taken gets a number, and
// when every numbered name is taken, the date and time.
TEST_F(FileSetEnRele, SendSettingsKeepsTheReplacedValuesInANewFile) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::vector<std::string> antes = ImagenesAjustes(*rele_);
  const std::string fichero = Fichero("uno.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"2\">0.5</value></setting>"));
  const std::string ocupado = Fichero("uno_anterior.xml", "de otro\n");
  ASSERT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(prueba::LeeFichero(ocupado), "de otro\n");
  const std::string nuevo = (dir() / "uno_anterior_2.xml").string();
  ASSERT_TRUE(fs::is_regular_file(nuevo));
  // It holds the device's values of the setting sent, every table, and no
  // other setting.
  EXPECT_EQ(IntIds(nuevo), std::vector<std::string>{"15"});
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, nuevo.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(ImagenesAjustes(*rele_), antes);

  // Every numbered name taken (a send scheduled for years): the next send
  // still goes, its file named by the date and time.
  for (int i = 2; i <= 1000; ++i) Fichero("uno_anterior_" + std::to_string(i) + ".xml", "de otro\n");
  const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
  fs::remove(resultado_);
  ASSERT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes.size() + 1);
  std::vector<std::string> fechados;
  for (const fs::directory_entry& e : fs::directory_iterator(dir())) {
    const std::string n = e.path().filename().string();
    // uno_anterior_YYYYMMDD-HHMMSS.xml
    if (n.size() == std::string("uno_anterior_20261214-213000.xml").size() && n.rfind("uno_anterior_", 0) == 0 &&
        n[21] == '-') {
      fechados.push_back(e.path().string());
    }
  }
  ASSERT_EQ(fechados.size(), 1u);
  // Under a name the caller does not look for, the one line says where.
  EXPECT_EQ(LineasUtf8(resultado_),
            std::vector<std::string>{"Los valores que el envío sustituye están guardados en " + fechados[0]});
  EXPECT_EQ(IntIds(fechados[0]), std::vector<std::string>{"15"});
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, fechados[0].c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(ImagenesAjustes(*rele_), antes);
}

// A kept name that something other than a file holds (a FIFO, a folder) is
// taken as a file's is: the kept values go to the next number, nothing is
// written into it or put in its place, and the one line names that number.
TEST_F(FileSetEnRele, AKeptNameHeldByAFifoOrAFolderGetsTheNextNumber) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::vector<std::string> antes = ImagenesAjustes(*rele_);
  const std::string fichero = Fichero("tres.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"2\">0.5</value></setting>"));
  const fs::path fifo = dir() / "tres_anterior.xml";
  const fs::path carpeta = dir() / "tres_anterior_2.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  fs::create_directories(carpeta);
  fs::remove(resultado_);
  ASSERT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(carpeta));
  EXPECT_TRUE(fs::is_empty(carpeta));
  const std::string nuevo = (dir() / "tres_anterior_3.xml").string();
  EXPECT_EQ(LineasUtf8(resultado_),
            std::vector<std::string>{"Los valores que el envío sustituye están guardados en " + nuevo});
  ASSERT_TRUE(fs::is_regular_file(nuevo));
  EXPECT_EQ(IntIds(nuevo), std::vector<std::string>{"15"});
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, nuevo.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(ImagenesAjustes(*rele_), antes);
  fs::remove(fifo);
  fs::remove(carpeta);
  fs::remove(dir() / "tres_anterior_3_anterior.xml");
}

// A settings file whose folder takes no new file (a read-only share, a name
// with no room for "_anterior") is sent all the same: the replaced values
// go to the program's work folder, and a line says why and where. Sent
// back, that file puts the device back.
class FileSetEnReleSinSitioJunto : public FileSetEnRele {
 protected:
  void EnviaDesde(const fs::path& carpeta, const std::string& nombre, bool solo_lectura) {
    LOGICAL_DEVICE* ld = Abre();
    ASSERT_NE(ld, nullptr) << Cajas();
    const std::vector<std::string> antes = ImagenesAjustes(*rele_);
    const fs::path trabajo = cfg_->cfg().GetPathTmp();
    fs::create_directories(carpeta);
    const std::string dentro = (carpeta / nombre).string();
    prueba::EscribeFichero(dentro, FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"2\">0.5</value></setting>"));
    const std::string junto = (carpeta / (fs::path(nombre).stem().string() + "_anterior.xml")).string();
    fs::remove(resultado_);
    const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
    bool enviado = false;
    // The reason in the program's words (no language is loaded: its Spanish
    // source).
    std::string razon = MotivoSistema(ENAMETOOLONG);
    {
      std::unique_ptr<prueba::CarpetaSoloLectura> cerrada;
      if (solo_lectura) {
        cerrada = std::make_unique<prueba::CarpetaSoloLectura>(carpeta);
        if (!cerrada->motivo().empty()) GTEST_SKIP() << "no read-only folder could be made: " << cerrada->motivo();
        razon = MotivoSistema(cerrada->error());
      }
      enviado = ImportaYEnviaAjustes(ld, dentro.c_str(), resultado_.c_str());
    }
    const std::vector<std::string> lineas = LineasUtf8(resultado_);
    ASSERT_EQ(lineas.size(), 1u) << prueba::LeeFichero(resultado_);
    const std::string no_junto = "[1008] No se puede escribir el fichero " + junto + ": " + razon;
    // Nothing left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(carpeta), fs::directory_iterator()), 1);
    EXPECT_TRUE(enviado) << prueba::LeeFichero(resultado_);
    const std::string prefijo = "No se pueden guardar junto al fichero de ajustes los valores que el envío sustituye (" +
                                no_junto + "): se guardan en ";
    ASSERT_EQ(lineas[0].rfind(prefijo, 0), 0u) << lineas[0];
    const fs::path guardado = lineas[0].substr(prefijo.size());
    EXPECT_TRUE(fs::equivalent(guardado.parent_path(), trabajo)) << guardado;
    EXPECT_EQ(guardado.filename().string().rfind(fs::path(nombre).stem().string().substr(0, 100), 0), 0u);
    EXPECT_EQ(IntIds(guardado.string()), std::vector<std::string>{"15"});
    EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes.size() + 1);
    EXPECT_NE(ImagenesAjustes(*rele_)[1], antes[1]);
    fs::remove(resultado_);
    EXPECT_TRUE(ImportaYEnviaAjustes(ld, guardado.string().c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    EXPECT_EQ(ImagenesAjustes(*rele_), antes);
    fs::remove(guardado);
  }
};

// A suite of its own: a system where no read-only folder can be made skips
// this case alone.
class FileSetEnReleSoloLectura : public FileSetEnReleSinSitioJunto {};

TEST_F(FileSetEnReleSoloLectura, ReadOnlyFolder) { EnviaDesde(dir() / "compartida", "dos.xml", true); }

TEST_F(FileSetEnReleSinSitioJunto, NameTooLongForTheKeptFile) {
  const std::string largo(NAME_MAX - 4, 'n');
  ASSERT_GT(largo.size() + std::string("_anterior.xml").size(), static_cast<std::size_t>(NAME_MAX));
  EnviaDesde(dir() / "larga", largo + ".xml", false);
}

// A device that does not answer the reading of its values would not take
// the send either: nothing is sent, and the line gives the true reason.
TEST_F(FileSetEnRele, SendSettingsToADeviceThatCannotBeReadSendsNothing) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ventana_.sesiones[0]->p_ses_int->datos_com.t_mensaje_red = 300;
  ventana_.sesiones[0]->p_ses_int->datos_com.t_primer_caracter = 100;
  const std::vector<std::string> antes = ImagenesAjustes(*rele_);
  const std::string fichero = Fichero("mudo.xml", FicheroLPDF7200("<setting intId=\"15\"><value sGrp=\"2\">0.5</value></setting>"));
  const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
  rele_->Registro();
  ASSERT_TRUE(rele_->Orden("silencio siempre"));
  EXPECT_FALSE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str()));
  ASSERT_TRUE(rele_->Orden("silencio 0"));
  const std::vector<std::string> lineas = LineasUtf8(resultado_);
  // The table lost to the line, and the reason its last asking met.
  EXPECT_EQ(lineas, (std::vector<std::string>{
                        "No se guarda Z2_T_FASES, tabla 1: el equipo dejó de responder",
                        "No se pueden guardar los valores que el envío sustituye: el equipo dejó de responder"}))
      << prueba::LeeFichero(resultado_);
  const std::vector<int> tipos = rele_->TiposAsduRecibidos();
  EXPECT_EQ(std::count(tipos.begin(), tipos.end(), 65), 0) << testing::PrintToString(tipos);
  EXPECT_EQ(rele_->OrdenesCambioAjustes(1), ordenes);
  EXPECT_EQ(ImagenesAjustes(*rele_), antes);
  EXPECT_FALSE(fs::exists(dir() / "mudo_anterior.xml"));
}

// A device holding a value the profile refuses (out of its limits, a signal
// it does not know) still takes the send that corrects it. That table of
// the setting stays out of the kept file and its other tables go in; a
// multi-signal list, which a member left out would shift, stays out whole.
// A line says which value and why, and names every other value of the list
// left out with it; the last line names them all. The rest is kept and puts
// the device back. With nothing left to keep no file is made.
TEST_F(FileSetEnRele, SendSettingsOverValuesTheProfileRefuses) {
  std::string tablas = "<setting intId=\"15\">";
  for (int t = 1; t <= 4; ++t) tablas += "<value sGrp=\"" + std::to_string(t) + "\">0.75</value>";
  tablas += "</setting>";
  const std::string longitud = "<setting intId=\"36\"><value>100</value></setting>";
  const std::string lista = "<setting intId=\"90\"><value>04000101,04000102,00004020</value></setting>";
  struct Caso {
    const char* nombre;
    std::string rele;  // the device's value, a line of its description
    std::string ajustes;
    std::string linea;
    std::string nombre_linea;  // the values left out, as the last line names them
    std::vector<std::string> guardados;  // the kept file's intIds; none: no file
    int ordenes;
    std::vector<std::string> tablas_15;  // the tables the kept file gives intId 15
    std::vector<bool> vuelven;           // the images the kept file puts back
  };
  const Caso casos[] = {
      {"Z2_T_FASES table 3 out of range", "ajuste 2 3 1 0 14 00 00 c7 42", longitud + tablas,
       "No se guarda Z2_T_FASES, tabla 3: el equipo tiene un valor que el perfil no admite (00 00 c7 42 = 99.5)",
       "Z2_T_FASES, tabla 3", {"15", "36"}, 5, {"1", "2", "4"}, {true, true, false, true, true}},
      {"no other setting", "ajuste 2 3 1 0 14 00 00 c7 42", tablas,
       "No se guarda Z2_T_FASES, tabla 3: el equipo tiene un valor que el perfil no admite (00 00 c7 42 = 99.5)",
       "Z2_T_FASES, tabla 3", {"15"}, 4, {"1", "2", "4"}, {true, true, false, true, true}},
      {"ARR_SEN_2 an unknown signal", "ajuste 1 0 30 0 1 39 30 00 00", longitud + lista,
       "No se guarda ARR_SEN_2: el equipo tiene un valor que el perfil no admite (39 30 00 00); el intId 90 queda "
       "fuera del fichero con el resto de su lista (ARR_SEN_1; ARR_SEN_3)",
       "ARR_SEN_2; ARR_SEN_1; ARR_SEN_3", {"36"}, 1, {}, {true, true, true, true, true}},
      {"nothing else to keep", "ajuste 1 0 30 0 1 39 30 00 00", lista,
       "No se guarda ARR_SEN_2: el equipo tiene un valor que el perfil no admite (39 30 00 00); el intId 90 queda "
       "fuera del fichero con el resto de su lista (ARR_SEN_1; ARR_SEN_3)",
       "ARR_SEN_2; ARR_SEN_1; ARR_SEN_3", {}, 1, {}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string sesion = (dir() / "sesion.txt").string();
    prueba::EscribeFichero(sesion, "incluye " + kDatos + "/rele/sesion_LPDF7200.txt\n" + c.rele + "\n");
    LOGICAL_DEVICE* ld = Abre(sesion);
    ASSERT_NE(ld, nullptr) << Cajas();
    const std::vector<std::string> antes = ImagenesAjustes(*rele_);
    const std::string fichero = Fichero("corrige.xml", FicheroLPDF7200(c.ajustes));
    const std::string anterior = (dir() / "corrige_anterior.xml").string();
    fs::remove(anterior);
    fs::remove(resultado_);
    const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
    ASSERT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    EXPECT_EQ(LineasUtf8(resultado_),
              (std::vector<std::string>{c.linea, "No se guardan todos los valores que el envío sustituye; faltan: " +
                                                     c.nombre_linea}));
    EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes.size() + static_cast<std::size_t>(c.ordenes));
    // The device holds what the file gives.
    LeeDelEquipo(ld);
    NODO_AJUSTE* z2 = AjusteDe(ld, "Z2_T_FASES");
    ASSERT_NE(z2, nullptr);
    if (c.ajustes.find(tablas) != std::string::npos) {
      for (int32_t t = 0; t < 4; ++t) EXPECT_FLOAT_EQ(Real(z2, t, REMOTO), 0.75f) << t;
    }
    if (c.guardados.empty()) {
      EXPECT_FALSE(fs::exists(anterior));
      continue;
    }
    ASSERT_TRUE(fs::is_regular_file(anterior));
    EXPECT_EQ(IntIds(anterior), c.guardados);
    EXPECT_EQ(TablasDe(anterior, "15"), c.tablas_15);
    // Sent back, the kept file puts back what it holds (the other tables,
    // the length of the line in set 1) and nothing else.
    const std::vector<std::string> despues = ImagenesAjustes(*rele_);
    fs::remove(resultado_);
    EXPECT_TRUE(ImportaYEnviaAjustes(ld, anterior.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    std::vector<std::string> esperadas = despues;
    for (std::size_t k = 0; k < esperadas.size() && k < c.vuelven.size(); ++k) {
      if (c.vuelven[k]) esperadas[k] = antes[k];
    }
    EXPECT_EQ(ImagenesAjustes(*rele_), esperadas);
  }
}

// A device value the file check would refuse, though within the profile's
// limits, is left out of the kept file as one outside them is: a value off
// its step, a text XML cannot carry or too long for its terminator, an hour
// past 23. Each gets its line, and the last line names it; the kept file
// passes CHECKFILESET and, sent back, puts back the device's other values.
TEST_F(FileSetEnRele, SendSettingsLeavesOutEveryDeviceValueTheCheckRefuses) {
  std::string tablas = "<setting intId=\"15\">";
  for (int t = 1; t <= 4; ++t) tablas += "<value sGrp=\"" + std::to_string(t) + "\">0.75</value>";
  tablas += "</setting>";
  const std::string longitud = "<setting intId=\"36\"><value>100</value></setting>";
  auto octetos = [](const std::string& primeros, int ceros) {
    std::string t = primeros;
    for (int i = 0; i < ceros; ++i) t += " 00";
    return t;
  };
  std::string sin_fin = "4e";
  for (int i = 1; i < 33; ++i) sin_fin += " 4e";
  struct Caso {
    const char* nombre;
    std::string rele;      // the device's value, a line of its description
    std::string ajustes;   // the file sent: the value corrected and another setting
    std::string nombre_linea;
    std::string valor;     // as the line shows it
    const char* intid;
    bool zonas;            // the value is in the zones (set 2), the other setting in set 1
  };
  const Caso casos[] = {
      {"GEN_FREC 55 off its step", "ajuste 1 0 1 0 2 00 00 5c 42",
       "<setting intId=\"22\"><value>50</value></setting>" + tablas, "GEN_FREC", "00 00 5c 42 = 55", "22", false},
      {"GEN_NOMBRE with control characters", "ajuste 1 0 1 0 1 " + octetos("41 0a 42 1b 43", 28),
       "<setting intId=\"21\"><value>Nueva</value></setting>" + tablas, "GEN_NOMBRE", octetos("41 0a 42 1b 43", 28),
       "21", false},
      {"COM_HORA_SINCRO 25:00", "ajuste 1 0 1 0 23 19 00 00",
       "<setting intId=\"29\"><value>03:00</value></setting>" + tablas, "COM_HORA_SINCRO", "19 00 00", "29", false},
      {"GEN_NOMBRE 33 characters without terminator", "ajuste 1 0 1 0 1 " + sin_fin,
       "<setting intId=\"21\"><value>Nueva</value></setting>" + tablas, "GEN_NOMBRE", sin_fin, "21", false},
      {"Z2_T_FASES table 2 0.005 off its step", "ajuste 2 2 1 0 14 0a d7 a3 3b", tablas + longitud,
       "Z2_T_FASES, tabla 2", "0a d7 a3 3b = 0.005", "15", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string sesion = (dir() / "sesion.txt").string();
    prueba::EscribeFichero(sesion, "incluye " + kDatos + "/rele/sesion_LPDF7200.txt\n" + c.rele + "\n");
    LOGICAL_DEVICE* ld = Abre(sesion);
    ASSERT_NE(ld, nullptr) << Cajas();
    const std::vector<std::string> antes = ImagenesAjustes(*rele_);
    const std::string fichero = Fichero("corrige.xml", FicheroLPDF7200(c.ajustes));
    const std::string anterior = (dir() / "corrige_anterior.xml").string();
    fs::remove(anterior);
    fs::remove(resultado_);
    ASSERT_TRUE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    // A table of the zones is left out alone: the setting's other tables
    // are kept.
    EXPECT_EQ(LineasUtf8(resultado_),
              (std::vector<std::string>{"No se guarda " + c.nombre_linea +
                                            ": el equipo tiene un valor que el perfil no admite (" + c.valor + ")" +
                                            (c.zonas ? "" : "; el intId " + std::string(c.intid) +
                                                                " queda fuera del fichero"),
                                        "No se guardan todos los valores que el envío sustituye; faltan: " +
                                            c.nombre_linea}));
    ASSERT_TRUE(fs::is_regular_file(anterior));
    EXPECT_EQ(IntIds(anterior), (c.zonas ? std::vector<std::string>{"15", "36"} : std::vector<std::string>{"15"}));
    if (c.zonas) {
      EXPECT_EQ(TablasDe(anterior, "15"), (std::vector<std::string>{"1", "3", "4"}));
    }
    // The kept file is one the check passes whole.
    const std::string comprobacion = (dir() / "comprobacion.txt").string();
    fs::remove(comprobacion);
    EXPECT_TRUE(EjecutaComandoFileSet("LPDF7200", "CHECKFILESET", anterior.c_str(), nullptr, nullptr,
                                      comprobacion.c_str()));
    EXPECT_EQ(LineasUtf8(comprobacion), std::vector<std::string>{"[0] OK"});
    // Sent back, it puts back the other setting and leaves the corrected
    // value as the file gave it.
    const std::vector<std::string> despues = ImagenesAjustes(*rele_);
    fs::remove(resultado_);
    EXPECT_TRUE(ImportaYEnviaAjustes(ld, anterior.c_str(), resultado_.c_str())) << prueba::LeeFichero(resultado_);
    std::vector<std::string> esperadas = antes;
    if (c.zonas) {
      esperadas[1] = despues[1];
    } else {
      esperadas[4] = despues[4];
    }
    EXPECT_EQ(ImagenesAjustes(*rele_), esperadas);
  }
}

// A device whose IEC 61850 side is starting refuses a set (TOO 209): the
// whole list goes again 5 s later. Each table's line tells what the device
// holds after every pass: table 1 took its values in the first pass and
// holds them when a later pass stops, by another refusal, by the end of the
// two minutes' wait, or by a link lost before the answer to table 1's
// change order (the values it sent again are those it holds already).
TEST_F(FileSetEnRele, SendSettingsTellsWhatEveryPassLeftInEachTable) {
  std::string ajustes = "<setting intId=\"15\">";
  const char* valores[] = {"1.11", "2.22", "3.33", "4.44"};
  for (int t = 1; t <= 4; ++t) ajustes += "<value sGrp=\"" + std::to_string(t) + "\">" + valores[t - 1] + "</value>";
  ajustes += "</setting>";
  const std::string nuevos = "tiene los valores enviados";
  const std::string viejos = "conserva sus valores anteriores";
  struct Caso {
    const char* nombre;
    std::vector<std::string> fallos;
    std::string motivo;
    uint32_t segundos;
    std::size_t ordenes;  // change orders the relay took
    // The device's protocol connection closed while the send waits (the
    // session closes it): the next pass fails before its first table.
    bool cierra_en_espera = false;
  };
  const Caso casos[] = {
      {"refused in the second pass",
       {"tras 1 65 1 rechaza 1 65 209 1", "tras 1 65 2 rechaza 1 65 204 1"},
       "El equipo rechazó ajustes: Ajustes fuera de rango (TOO=204)",
       5,
       1},
      {"starting for longer than the wait", {"tras 1 65 1 rechaza 1 65 209 1000"},
       "El equipo rechazó ajustes: Arrancando IEC61850 (TOO=209)", 120, 1},
      {"the link lost in the second pass", {"tras 1 65 1 rechaza 1 65 209 1", "tras 1 120 2 silencio siempre"},
       "Falla envío ajustes: el equipo dejó de responder", 5, 2},
      {"the connection closed before the second pass", {"tras 1 65 1 rechaza 1 65 209 1"},
       "Falla envío ajustes: Error, no se ha completado la tarea", 5, 1, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LOGICAL_DEVICE* ld = Abre();
    ASSERT_NE(ld, nullptr) << Cajas();
    ventana_.sesiones[0]->p_ses_int->datos_com.t_mensaje_red = 300;
    ventana_.sesiones[0]->p_ses_int->datos_com.t_primer_caracter = 100;
    const std::vector<std::string> antes = ImagenesAjustes(*rele_);
    const std::string fichero = Fichero("pasadas.xml", FicheroLPDF7200(ajustes));
    const std::string anterior = (dir() / "pasadas_anterior.xml").string();
    fs::remove(anterior);
    fs::remove(resultado_);
    for (const std::string& f : c.fallos) ASSERT_TRUE(rele_->Orden(f)) << f;
    RelojQueCierra reloj;
    if (c.cierra_en_espera) {
      SESION_INT* ses = ventana_.sesiones[0]->p_ses_int;
      reloj.al_esperar = [ses] { CierraConexionP30(ses, ses->p_equipos->front()); };
      FijaRelojComms(&reloj);
    }
    reloj_.Pausas();
    const std::vector<std::string> ordenes = rele_->OrdenesCambioAjustes(1);
    EXPECT_FALSE(ImportaYEnviaAjustes(ld, fichero.c_str(), resultado_.c_str()));
    FijaRelojComms(&reloj_);
    const std::vector<uint32_t> pausas = c.cierra_en_espera ? reloj.Pausas() : reloj_.Pausas();
    EXPECT_EQ(std::accumulate(pausas.begin(), pausas.end(), 0u) / 1000, c.segundos);
    const std::vector<std::string> esperadas = {
        c.motivo,
        "Tabla 1: " + nuevos,
        "Tabla 2: " + viejos,
        "Tabla 3: " + viejos,
        "Tabla 4: " + viejos,
        "Los valores que el envío sustituye están guardados en " + anterior,
    };
    EXPECT_EQ(LineasUtf8(resultado_), esperadas);
    ASSERT_TRUE(rele_->Orden("rechaza 1 65 209 0"));
    ASSERT_TRUE(rele_->Orden("silencio 0"));
    // The relay: table 1 changed by the change orders it took, no other.
    EXPECT_EQ(rele_->OrdenesCambioAjustes(1).size(), ordenes.size() + c.ordenes);
    const std::vector<std::string> despues = ImagenesAjustes(*rele_);
    EXPECT_NE(despues[0], antes[0]);
    for (std::size_t t = 1; t < despues.size(); ++t) EXPECT_EQ(despues[t], antes[t]) << t;
    // Read back by a new session, as a new batch run after a lost link.
    ld = AbreSesionRele();
    ASSERT_NE(ld, nullptr) << Cajas();
    LeeDelEquipo(ld);
    EXPECT_FLOAT_EQ(Real(AjusteDe(ld, "Z2_T_FASES"), 0, REMOTO), 1.11f);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
