// Reading a fileSet settings file into the request list: the value of each
// element found through its FILESET entry, the table a value names, the
// conversions by type, the multi-signal lists, and the documents the reading
// refuses as a whole.

#include "files/lectura_fileset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "files/motor_xml.h"
#include "model/valores_ajuste.h"
#include "platform/text_encoding.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/files/peticion_ajustes_prueba.h"

namespace fs = std::filesystem;
using prueba::Textos;

namespace {

class LecturaFileSet : public prueba::DispositivoXML {
 protected:
  void SetUp() override {
    DispositivoXML::SetUp();
    prueba::FicherosPresentacion(dir() / "presentacion");
    prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    prueba::Copia(grp->texto_agr, "Grupo G");
    Float("I_ARR", DFLOAT, LIMITES_FLOAT{0.0f, 100.0f, 0.01f, 0.0f, 2}, true);
    Bool("MODO");
    Bool("BIT", DBITSIMPLE);
    Float("K", DFLOAT, LIMITES_FLOAT{-1000.0f, 1000.0f, 0.0f, 0.0f, 2});
    auto* cuenta = static_cast<ADIC_INT32*>(Simple("CUENTA", DINT32, 4)->inf_adic.p);
    cuenta->val_inf = INT32_MIN;
    cuenta->val_sup = INT32_MAX;
    cuenta->incr = 1;
    Simple("IP", DDIR_IP, 4);
    Simple("MASCARA", DDIR_IP_MASK, 4);
    Simple("MAC", DDIR_MAC, 6);
    Simple("IPA", DDIR_IP_ASCII, 4);
    Simple("NOMBRE", DOS8XASCII, 128);
    Simple("HORA", DHHMM00, 3);
    Enum("BYTE", DBYTEENUM, {0, 1});
    Enum("S1", DDWORDENUM_SEN, {100, 101, 102});
    Enum("S2", DDWORDENUM_SEN, {100, 101, 102});
    Enum("S3", DDWORDENUM_SEN, {100, 101, 102});
    Entradas({{"100", "I_ARR", ""},
              {"101", "MODO", ""},
              {"102", "BIT", ""},
              {"103", "K", ""},
              {"104", "CUENTA", ""},
              {"105", "IP", ""},
              {"106", "MASCARA", ""},
              {"107", "MAC", ""},
              {"108", "IPA", ""},
              {"109", "NOMBRE", ""},
              {"110", "HORA", ""},
              {"111", "BYTE", ""},
              {"150", "S1", "CONVERTMULTISIGUID", 0},
              {"150", "S2", "CONVERTMULTISIGUID", 1},
              {"150", "S3", "CONVERTMULTISIGUID", 2},
              {"999", "I_ARR", ""}});  // a later entry of the same acronym is never used
    ld->n_rec_sens = 3;
    ld->p_rec_sens = NuevoRegistro<REC_SEN>(3);
    const char* acros[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      ld->p_rec_sens[i].num_sen_univ = 100 + i;
      prueba::Copia(ld->p_rec_sens[i].acronimo, acros[i]);
    }
    ld->con_fileset = true;
  }
  void TearDown() override {
    doc.Cierra();
    FijaLineaComandosPrograma(nullptr);
    PathDtdXml().clear();
    PathXslXml().clear();
    DispositivoXML::TearDown();
  }

  struct Entrada {
    const char* intid;
    const char* acro;
    const char* conversion;
    int32_t numero = 0;
  };
  void Entradas(const std::vector<Entrada>& entradas) {
    ld->n_fileset = static_cast<int32_t>(entradas.size());
    ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(entradas.size());
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      prueba::Copia(ld->p_fileset[i].codigo, entradas[i].intid);
      prueba::Copia(ld->p_fileset[i].acro_ajuste, entradas[i].acro);
      prueba::Copia(ld->p_fileset[i].conversion, entradas[i].conversion);
      ld->p_fileset[i].numero = entradas[i].numero;
      ld->p_fileset[i].tipo = entradas[i].numero != 0 ? 1 : 0;
    }
  }

  // A fileSet document whose vantor_Settings holds the given settings.
  static std::string Documento(const std::string& ajustes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>M</model>\n"
           "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n" +
           ajustes + "\n\t</vantor_Settings>\n</fileSetVANTOR>\n";
  }
  void Abre(const std::string& texto) {
    prueba::EscribeFichero(dir() / "fs.xml", texto);
    ASSERT_TRUE(doc.Abre(ld, nullptr, (dir() / "fs.xml").string().c_str(), XML_MODO_FICHERO, true));
  }

  // The request list of the names, each area its setting's size filled with
  // '*', as the session lays it out.
  void Lista(const std::vector<std::string>& nombres) {
    nombres_ = nombres;
    areas.clear();
    for (const std::string& n : nombres_) {
      const std::size_t barra = n.find('\\');
      const std::string acro = barra == std::string::npos ? n : n.substr(barra + 1);
      int32_t tipo = -1;
      auto* a = static_cast<NODO_AJUSTE*>(BuscaElementoLD(ld, acro.c_str(), &tipo));
      areas.emplace_back(a != nullptr ? static_cast<std::size_t>(Dame_tam_dato_COM(a)) : 4u, '*');
    }
    leidos.assign(nombres_.size(), 7);
  }
  bool Lee() {
    std::vector<char*> p_nombres;
    std::vector<uint8_t*> p_valores;
    for (std::string& n : nombres_) p_nombres.push_back(n.data());
    for (auto& v : areas) p_valores.push_back(v.data());
    rechazados = -1;
    return ValidaFileSet(doc, static_cast<int32_t>(nombres_.size()), p_nombres.data(), p_valores.data(),
                         Resultado().c_str(), leidos.data(), &rechazados);
  }
  std::string Resultado() const { return (dir() / "resultado.txt").string(); }
  Textos LineasResultado() const {
    Textos lineas;
    std::string texto;
    if (fs::exists(Resultado())) texto = prueba::LeeFichero(Resultado());
    std::size_t p = 0;
    while (p < texto.size()) {
      std::size_t fin = texto.find('\n', p);
      if (fin == std::string::npos) fin = texto.size();
      std::string linea = texto.substr(p, fin - p);
      if (!linea.empty() && linea.back() == '\r') linea.pop_back();
      lineas.push_back(linea);
      p = fin + 1;
    }
    return lineas;
  }

  CMeltrixXML doc;
  std::vector<std::string> nombres_;
  std::vector<std::vector<uint8_t>> areas;
  std::vector<uint8_t> leidos;
  int32_t rechazados = -1;  // the faults the last reading counted
};

std::string HexFloat(float f) {
  uint8_t b[4];
  EscribeRealAjuste(b, f);
  return prueba::Hex(b, 4);
}

// Each type's accepted texts and the bytes they give; a text a type does not
// take exactly as it is written leaves the area as it was (all '*'), the
// element unread and one line that counts as a fault: nothing of it is
// guessed, cut or read as another number.
TEST_F(LecturaFileSet, ValueTextsByType) {
  struct Caso {
    const char* acro;
    std::string texto;
    std::string bytes;  // empty: not read
  };
  const std::string no;
  const std::string ip_ascii_15 = "192.168.001.002";
  const std::string texto_127(127, 'x');
  const Caso casos[] = {
      {"MODO", "1", "01"},
      {"MODO", "0", "00"},
      {"MODO", "2", no},
      {"MODO", "true", no},
      {"BIT", "1", "01"},
      {"CUENTA", "13", "0d 00 00 00"},
      {"CUENTA", "-1", "ff ff ff ff"},
      {"CUENTA", "2147483648", no},  // past 32 bits
      {"CUENTA", "abc", no},
      {"CUENTA", "12abc", no},
      {"CUENTA", " 13", no},
      {"CUENTA", "+13", no},
      {"K", "8.5", HexFloat(8.5f)},
      {"K", "-0.25", HexFloat(-0.25f)},
      {"K", "-0", "00 00 00 00"},  // zero, never the bits of a negative zero
      {"K", "-0.00", "00 00 00 00"},
      {"K", "nan", no},
      {"K", "1e60", no},  // infinite as a float
      {"K", "", no},
      {"K", "1,5", no},
      {"K", "0x10", no},
      {"K", "+1.5", no},
      {"K", " 1.5 ", no},
      {"K", "1e0", no},
      {"K", ".", no},
      {"K", "-", no},
      {"IP", "10.0.0.1", "0a 00 00 01"},
      {"IP", "192.168.1", no},
      {"IP", "300.1.1.1", no},
      {"IP", "10.0.0.1x", no},
      {"IP", "10.0.0.1.5", no},
      {"IP", "+10.0.0.1", no},
      {"MASCARA", "255.255.255.0", "ff ff ff 00"},
      {"MAC", "00:1A:2b:3C:4D:5E", "00 1a 2b 3c 4d 5e"},
      {"MAC", "00.1A.2B.3C.4D.5E", "00 1a 2b 3c 4d 5e"},  // as the settings writer writes it
      {"MAC", "00-1A-2B-3C-4D-5E", "00 1a 2b 3c 4d 5e"},
      {"MAC", "00:1A:2B", no},
      {"MAC", "00:1A-2B:3C:4D:5E", no},
      {"MAC", "00:1A:2B:3C:4D:5E:6F", no},
      {"HORA", "07:45", "07 2d 00"},  // the third byte is zero, not the list's filling
      {"HORA", "7:45", no},
      {"HORA", "07:4x", no},
      {"HORA", "07:455", no},
      {"IPA", ip_ascii_15, prueba::Hex(reinterpret_cast<const uint8_t*>(ip_ascii_15.c_str()), 16)},
      // A shorter address: zeros after it, never the list's filling.
      {"IPA", "10.20.0.1", "31 30 2e 32 30 2e 30 2e 31 00 00 00 00 00 00 00"},
      {"IPA", ip_ascii_15 + "1", no},  // its terminator does not fit
      {"NOMBRE", "L\xc3\xadnea", "L\xednea"},  // in the device's Windows-1252, zeros after it
      {"NOMBRE", "", ""},                  // an empty text is a text
      {"NOMBRE", "\xe6\x97\xa5", no},      // a character Windows-1252 does not have
      {"NOMBRE", texto_127, texto_127},
      {"NOMBRE", texto_127 + "x", no},
      {"BYTE", "1", no},  // a type the files do not convert: not read, not refused
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.acro) + " \"" + c.texto + "\"");
    std::string intid;
    for (int32_t i = 0; i < ld->n_fileset; ++i)
      if (std::strcmp(ld->p_fileset[i].acro_ajuste, c.acro) == 0) intid = ld->p_fileset[i].codigo;
    doc.Cierra();
    Abre(Documento("<setting intId=\"" + intid + "\"><value>" + c.texto + "</value></setting>"));
    Lista({c.acro});
    std::filesystem::remove(Resultado());
    ASSERT_TRUE(Lee());
    const std::vector<uint8_t>& area = areas[0];
    const bool leido = !c.bytes.empty() || (std::string(c.acro) == "NOMBRE" && c.texto.empty());
    if (!leido) {
      EXPECT_EQ(leidos[0], 0);
      EXPECT_EQ(area, std::vector<uint8_t>(area.size(), '*'));
      const int32_t faltas = std::string(c.acro) == "BYTE" ? 0 : 1;
      EXPECT_EQ(rechazados, faltas);
      EXPECT_EQ(LineasResultado().size(), static_cast<std::size_t>(faltas)) << prueba::LeeFichero(Resultado());
      continue;
    }
    EXPECT_EQ(leidos[0], 1);
    EXPECT_EQ(rechazados, 0);
    EXPECT_EQ(LineasResultado(), Textos{});
    if (std::string(c.acro) == "NOMBRE") {
      // The text, its terminator, and zeros to the end of the area.
      std::vector<uint8_t> esperado(area.size(), 0);
      std::memcpy(esperado.data(), c.bytes.data(), c.bytes.size());
      EXPECT_EQ(area, esperado);
    } else {
      EXPECT_EQ(prueba::Hex(area.data(), area.size()), c.bytes);
    }
  }
}

// The value of a table is the one whose "sGrp" names it, wherever that
// attribute stands; only a value without "sGrp" serves any table. A table the setting does not
// have, and a table given twice, are faults: one line each, and neither value
// of a table given twice is read.
TEST_F(LecturaFileSet, TableOfEachValue) {
  struct Caso {
    const char* nombre;
    const char* valores;
    float esperado;  // 0: not read
    int32_t faltas;
  };
  const Caso casos[] = {
      {"SG1\\I_ARR", "<value sGrp=\"1\">1.5</value><value sGrp=\"2\">2.5</value>", 2.5f, 0},
      {"SG0\\I_ARR", "<value sGrp=\"1\">1.5</value><value sGrp=\"2\">2.5</value>", 1.5f, 0},
      {"SG3\\I_ARR", "<value sGrp=\"1\">1.5</value><value sGrp=\"2\">2.5</value>", 0.0f, 0},
      {"SG1\\I_ARR", "<value>3.5</value>", 3.5f, 0},
      // "sGrp" after another attribute names its table all the same.
      {"SG1\\I_ARR", "<value desc=\"x\" sGrp=\"1\">4.5</value>", 0.0f, 0},
      {"SG0\\I_ARR", "<value desc=\"x\" sGrp=\"1\">4.5</value>", 4.5f, 0},
      {"SG1\\I_ARR", "<value desc=\"tabla 2\" sGrp=\"2\">0.75</value>", 0.75f, 0},
      {"SG2\\I_ARR", "<value desc=\"tabla 2\" sGrp=\"2\">0.75</value>", 0.0f, 0},
      {"SG0\\I_ARR", "<value desc=\"x\" sGrp=\"x\">1.5</value>", 0.0f, 1},
      {"K", "<value>6.5</value>", 6.5f, 0},
      {"K", "<value sGrp=\"0\">6.5</value>", 6.5f, 0},  // no table, as an index of -1 plus one
      // Tables the device does not have.
      {"SG1\\I_ARR", "<value sGrp=\"x\">1.5</value>", 0.0f, 1},
      {"SG0\\I_ARR", "<value sGrp=\"1\">1.5</value><value sGrp=\"5\">1.5</value>", 1.5f, 1},
      {"SG0\\I_ARR", "<value sGrp=\"0\">1.5</value>", 0.0f, 1},
      {"SG0\\I_ARR", "<value sGrp=\"4294967297\">1.5</value>", 0.0f, 1},
      {"K", "<value sGrp=\"1\">6.5</value>", 0.0f, 1},
      // A table given twice: neither value is read.
      {"SG1\\I_ARR", "<value sGrp=\"2\">1.5</value>\n<value>5.5</value>", 0.0f, 1},
      {"SG0\\I_ARR", "<value sGrp=\"2\">1.5</value>\n<value>5.5</value>", 5.5f, 1},
      {"SG0\\I_ARR", "<value sGrp=\"1\">0.75</value><value sGrp=\"1\">2.50</value>", 0.0f, 1},
      {"K", "<value>6.5</value><value>7.5</value>", 0.0f, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre) + " " + c.valores);
    doc.Cierra();
    std::filesystem::remove(Resultado());
    const char* intid = std::strstr(c.nombre, "I_ARR") != nullptr ? "100" : "103";
    Abre(Documento(std::string("<setting intId=\"") + intid + "\">" + c.valores + "</setting>"));
    Lista({c.nombre});
    ASSERT_TRUE(Lee());
    EXPECT_EQ(rechazados, c.faltas);
    EXPECT_EQ(LineasResultado().size(), static_cast<std::size_t>(c.faltas)) << prueba::LeeFichero(Resultado());
    if (c.esperado == 0.0f) {
      EXPECT_EQ(leidos[0], 0);
    } else {
      EXPECT_EQ(leidos[0], 1);
      EXPECT_EQ(LeeRealAjuste(areas[0].data()), c.esperado);
    }
  }
  // The lines name the table as the file does, and what the file wrote.
  doc.Cierra();
  std::filesystem::remove(Resultado());
  Abre(Documento("<setting intId=\"100\"><value sGrp=\"9\">1.5</value></setting>"
                 "<setting intId=\"100\"><value sGrp=\"1\">0.75</value></setting>"
                 "<setting intId=\"100\"><value sGrp=\"1\">2.50</value></setting>"));
  Lista({"SG0\\I_ARR"});
  ASSERT_TRUE(Lee());
  EXPECT_EQ(leidos[0], 0);
  const std::string ruta = std::string("100\t\\Grupo G\\\t") + Traduce("Valor");
  std::string tabla_9 = ruta + ":1.5\t" + Traduce("Tabla");
  tabla_9 += ":9\t";
  tabla_9 += Traduce("El equipo no tiene esa tabla");
  std::string repetida = ruta + ":2.50\t" + Traduce("Tabla");
  repetida += ":1\t";
  repetida += Traduce("Valor repetido");
  EXPECT_EQ(LineasResultado(), (Textos{tabla_9, repetida}));
}

// Elements found by their FILESET entry and the entry's intId: an element
// with no entry, no setting in the device or no setting in the document is
// left unread; the first entry of an acronym is the one used. A setting given
// in two elements of one intId is read from neither.
TEST_F(LecturaFileSet, ElementsFoundThroughTheirFirstEntry) {
  Abre(Documento("<setting intId=\"103\"><value>1.5</value></setting>"
                 "<setting intId=\"999\"><value>9.5</value></setting>"
                 "<setting intId=\"103\"><value>2.5</value></setting>"
                 "<setting intId=\"100\"><value sGrp=\"1\">3.5</value></setting>"));
  Lista({"K", "SG0\\I_ARR", "MODO", "NOEXISTE", "SG12\\I_ARR", "SG1\\"});
  ASSERT_TRUE(Lee());
  EXPECT_EQ(leidos, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(LeeRealAjuste(areas[1].data()), 3.5f);
  EXPECT_EQ(rechazados, 1);
  const Textos lineas = LineasResultado();
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].rfind("103\t", 0), 0u) << lineas[0];
}

// A value the checks refuse is told under the identifier of the setting's
// first FILESET entry, and never read: not even when its type would convert
// it.
TEST_F(LecturaFileSet, RefusedValuesAreToldUnderTheFirstEntryAndNotRead) {
  Abre(Documento("<setting intId=\"100\"><value sGrp=\"1\">250</value></setting>"
                 "<setting intId=\"101\"><value>5</value></setting>"));
  Lista({"SG0\\I_ARR", "MODO"});
  ASSERT_TRUE(Lee());
  EXPECT_EQ(leidos, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(areas[0], std::vector<uint8_t>(4, '*'));
  EXPECT_EQ(rechazados, 2);
  const Textos lineas = LineasResultado();
  ASSERT_EQ(lineas.size(), 2u) << prueba::LeeFichero(Resultado());
  EXPECT_EQ(lineas[0].rfind("100\t\\Grupo G\\", 0), 0u) << lineas[0];
  EXPECT_EQ(lineas[1].rfind("101\t\\Grupo G\\", 0), 0u) << lineas[1];
}

// A setting element holding anything but values refuses the whole document:
// code 13 with the node's name, and no element left answered, those read
// before it included.
TEST_F(LecturaFileSet, ForeignNodeInASettingRefusesTheDocument) {
  struct Caso {
    const char* contenido;
    const char* nombre;
  };
  const Caso casos[] = {
      {"<value>1</value><!-- nota --><value>0</value>", "#comment"},
      {"<value>1</value><foo/>", "foo"},
      {"<value>1</value>texto", "#text"},
      // A value of another namespace is another element, whatever its prefix.
      {"<o:value xmlns:o=\"urn:otro\">1</o:value>", "o:value"},
      {"<?pi x?>", "pi"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.contenido);
    doc.Cierra();
    Abre(Documento("<setting intId=\"103\"><value>1.5</value></setting>"
                   "<setting intId=\"101\">" +
                   std::string(c.contenido) + "</setting>"));
    Lista({"K", "MODO"});
    EstadoXML() = ESTADO_XML{};
    EXPECT_FALSE(Lee());
    EXPECT_EQ(EstadoXML().codigo, XML_HIJO_INESPERADO);
    EXPECT_EQ(EstadoXML().texto, c.nombre);
    EXPECT_EQ(leidos, (std::vector<uint8_t>{0, 0}));
  }
}

// Multi-signal entries read their part of the comma list as a signal's
// universal number; a part that names no signal is one result line, a
// position past the list nothing at all.
TEST_F(LecturaFileSet, MultiSignalLists) {
  struct Caso {
    const char* lista;
    std::vector<uint8_t> leidos;
    std::vector<int32_t> numeros;  // of the elements read
    Textos lineas;
  };
  // The translator hands back one buffer: each text is copied before the next.
  std::string linea_x = "\\Grupo G\\\t150\t" + std::string(Traduce("Valor")) + ":??\t";
  linea_x += std::string(Traduce("Tabla")) + ":0\t";
  linea_x += Traduce("Valor no encontrado");
  // A second list is a second value of every signal: none is read.
  std::string linea_repetida = "150\t\\Grupo G\\\t" + std::string(Traduce("Valor")) + ":A,B,C\t";
  linea_repetida += std::string(Traduce("Tabla")) + ":0\t";
  linea_repetida += Traduce("Valor repetido");
  // A list of another length, or with a part left empty, would move the
  // signals after the gap to the next setting: it is refused whole.
  auto rechazo = [](const std::string& lista, const char* motivo) {
    std::string l = "150\t\\Grupo G\\\t" + std::string(Traduce("Valor")) + ":" + lista + "\t";
    l += std::string(Traduce("Tabla")) + ":0\t";
    return platform::Utf8ToCp1252(l + Traduce(motivo));
  };
  const Caso casos[] = {
      {"A,B,C", {1, 1, 1}, {100, 101, 102}, {}},
      {"A,B,C</value><value>A,B,C", {0, 0, 0}, {}, {linea_repetida}},
      {"A,X,C", {1, 0, 1}, {100, 102}, {linea_x}},
      {"C,A", {0, 0, 0}, {}, {rechazo("C,A", "Número de señales incorrecto")}},
      {"A,B,C,A", {0, 0, 0}, {}, {rechazo("A,B,C,A", "Número de señales incorrecto")}},
      {"A,B,C,", {0, 0, 0}, {}, {rechazo("A,B,C,", "Valor vacío")}},
      {"A,,C", {0, 0, 0}, {}, {rechazo("A,,C", "Valor vacío")}},
      {",B,C", {0, 0, 0}, {}, {rechazo(",B,C", "Valor vacío")}},
      {"", {0, 0, 0}, {}, {rechazo("", "Valor vacío")}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lista);
    doc.Cierra();
    std::filesystem::remove(Resultado());
    Abre(Documento(std::string("<setting intId=\"150\">\n<value>") + c.lista + "</value></setting>"));
    Lista({"S1", "S2", "S3"});
    ASSERT_TRUE(Lee());
    EXPECT_EQ(leidos, c.leidos);
    std::vector<int32_t> numeros;
    for (std::size_t i = 0; i < 3; ++i)
      if (leidos[i] == 1) numeros.push_back(LeeEntero32(areas[i].data()));
    EXPECT_EQ(numeros, c.numeros);
    // The path of the setting, whose own text the fixture leaves empty.
    EXPECT_EQ(LineasResultado(), c.lineas);
    EXPECT_EQ(rechazados, static_cast<int32_t>(c.lineas.size()));
  }
}

// Unknown intIds of the document are listed (a huge one by its start); a
// document without "vantor_Settings" is refused after its values were looked
// at.
TEST_F(LecturaFileSet, UnknownIdentifiersAndMissingSection) {
  const std::string enorme(1 << 20, '7');
  Abre(Documento("<setting intId=\"103\"><value>1.5</value></setting>"
                 "<setting intId=\"14007\"><value>1</value></setting>"
                 "<setting intId=\"77\"><value>1</value></setting>"
                 "<setting intId=\"" + enorme + "\"><value>1</value></setting>"));
  Lista({"K"});
  ASSERT_TRUE(Lee());
  EXPECT_EQ(leidos[0], 1);
  EXPECT_EQ(rechazados, 3);
  EXPECT_EQ(LineasResultado(),
            (Textos{"14007\tUser resource cannot be found and validated. Associated configuration probably not "
                    "selected",
                    "77\tIdentifier not found in profile",
                    std::string(64, '7') + "...\tIdentifier not found in profile"}));

  doc.Cierra();
  Abre("<fileSetVANTOR><model>M</model><otros xmlns=\"urn:vantor:setara:settings\">"
       "<setting intId=\"103\"><value>1.5</value></setting></otros></fileSetVANTOR>");
  Lista({"K"});
  EXPECT_FALSE(Lee());
  EXPECT_EQ(leidos[0], 0);
  EXPECT_EQ(EstadoXML().codigo, XML_SIN_SECCION);
}

TEST_F(LecturaFileSet, EmptyListAndClosedDocument) {
  Lista({});
  EstadoXML() = ESTADO_XML{};
  EXPECT_FALSE(Lee());  // nothing open
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  Abre("<fileSetVANTOR/>");  // no section: only a non-empty list would find out
  EXPECT_TRUE(Lee());
  EXPECT_EQ(LineasResultado(), Textos{});
}

// A device whose profile takes no fileSet files refuses one in interactive
// use; a batch run reads it all the same.
TEST_F(LecturaFileSet, DeviceWithoutFileSet) {
  ld->con_fileset = false;
  Abre(Documento("<setting intId=\"103\"><value>1.5</value></setting>"));
  Lista({"K"});
  std::vector<char*> nombres = {nombres_[0].data()};
  std::vector<uint8_t*> valores = {areas[0].data()};
  EXPECT_FALSE(ImportaAjustesFileSet(doc, 1, nombres.data(), valores.data(), Resultado().c_str(), leidos.data()));
  EXPECT_EQ(TextosCajas(), Textos{"Modelo sin fileSet"});
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].caption, "WARNING");

  CLineaComandos linea;
  linea.SetModoApp("cli");
  FijaLineaComandosPrograma(&linea);
  EXPECT_TRUE(ImportaAjustesFileSet(doc, 1, nombres.data(), valores.data(), Resultado().c_str(), leidos.data()));
  EXPECT_EQ(leidos[0], 1);
  EXPECT_EQ(host().boxes().size(), 1u);
}

// The settings import hands a fileSet file to this reading once the user
// accepts the file's model ("M") for the device's.
TEST_F(LecturaFileSet, TheSettingsImportReadsFileSetFiles) {
  Abre(Documento("<setting intId=\"103\"><value>1.5</value></setting>"
                 "<setting intId=\"101\"><value>1</value><!-- x --></setting>"));
  Lista({"K"});
  std::vector<char*> nombres = {nombres_[0].data()};
  std::vector<uint8_t*> valores = {areas[0].data()};
  host().QueueAnswer(IDOK);
  ASSERT_TRUE(doc.ImportaAjustes(1, nombres.data(), valores.data(), Resultado().c_str(), leidos.data()));
  EXPECT_EQ(leidos[0], 1);
  EXPECT_EQ(LeeRealAjuste(areas[0].data()), 1.5f);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].caption, "WARNING");

  Lista({"K", "MODO"});
  nombres = {nombres_[0].data(), nombres_[1].data()};
  valores = {areas[0].data(), areas[1].data()};
  host().QueueAnswer(IDOK);
  EXPECT_FALSE(doc.ImportaAjustes(2, nombres.data(), valores.data(), Resultado().c_str(), leidos.data()));
  EXPECT_EQ(EstadoXML().codigo, XML_HIJO_INESPERADO);
  EXPECT_EQ(leidos, (std::vector<uint8_t>{0, 0}));
}

}  // namespace
