// The batch commands in process: the settings-file commands on the emulated
// session of a sample model, with the XML layer's stand-in
// (documentos_xml_prueba.h), and the device commands end to end against the
// test relay, every wait on a clock whose pauses cost nothing.

#include "sessions/comandos_lote.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "comms/segmentos_cp30.h"
#include "core/LineaComandos.h"
#include "core/comunes_ficheros.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/recorre_ajustes.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "model/textos_registros.h"
#include "model/valores_ajuste.h"
#include "platform/text_encoding.h"
#include "profiles/gestor_procome.h"
#include "profiles/textos_error_p30.h"
#include "sessions/abre_sesion.h"
#include "sessions/documentos_xml.h"
#include "sessions/envios_equipo.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/documentos_xml_prueba.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

std::vector<std::string> Lineas(const std::string& path) {
  std::vector<std::string> v;
  const std::string t = prueba::LeeFichero(path);
  for (std::size_t p = 0; p < t.size();) {
    const std::size_t f = t.find("\r\n", p);
    if (f == std::string::npos) {
      v.push_back(t.substr(p));
      break;
    }
    v.push_back(t.substr(p, f - p));
    p = f + 2;
  }
  return v;
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string s;
  char h[4];
  for (uint8_t c : b) {
    std::snprintf(h, sizeof h, " %02x", c);
    s += h;
  }
  return s;
}
std::vector<uint8_t> Real(float f) {
  std::vector<uint8_t> b(4);
  EscribeRealAjuste(b.data(), f);
  return b;
}

// The request list's name of a setting in table 0.
std::string NombreLista(LOGICAL_DEVICE* ld, const char* acro) {
  NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
  EXPECT_NE(a, nullptr) << acro;
  return a != nullptr && a->tiene_tablas ? std::string("SG0\\") + acro : std::string(acro);
}

// A settings document of the stand-in with float values in table 0.
std::string DocumentoReales(LOGICAL_DEVICE* ld, const std::vector<std::pair<const char*, float>>& valores) {
  std::string t;
  for (const auto& [acro, v] : valores) t += NombreLista(ld, acro) + Hex(Real(v)) + "\r\n";
  return t;
}

class VentanaSesiones : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) sesiones.push_back(reinterpret_cast<SESION_EXT*>(w));
    return 0;
  }
  std::vector<SESION_EXT*> sesiones;
};

// ---- settings-file commands on an emulated session --------------------------

class ComandosFileSet : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    RegistraVentanaNotificaciones(ventana_.Create());
    FijaDocumentosXML(prueba::DocumentosXmlPrueba());
    linea_.SetModoApp("cli");
    FijaLineaComandosPrograma(&linea_);
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    FijaDocumentosXML({});
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    PruebaGestorEnVivo::TearDown();
  }
  // The emulated session of the model, its device.
  LOGICAL_DEVICE* Abre(const char* modelo) {
    linea_.SetModelo(modelo);
    if (!Inic_ses_cli(resultado_.c_str())) return nullptr;
    std::vector<LOGICAL_DEVICE*> lds;
    RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
    return lds.empty() ? nullptr : lds.front();
  }
  std::string Fichero(const std::string& nombre, const std::string& contenido) {
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, contenido);
    return path;
  }
  bool Comprueba(const std::string& path) {
    return EjecutaComandoFileSet("LPDF7200", "CHECKFILESET", path.c_str(), nullptr, nullptr, resultado_.c_str());
  }

  CLineaComandos linea_;
  VentanaSesiones ventana_;
  const std::string resultado_ = (dir() / "Resultado.txt").string();
};

TEST_F(ComandosFileSet, EmulatedSessionOfTheCommandLineModel) {
  struct Caso {
    const char* modelo;
    bool abre;
    const char* linea;
  };
  for (const Caso& c : {Caso{"", false, "[31] Línea de comandos sin Modelo"},
                        Caso{"LPDF9999", false, "[5] Modelo=LPDF9999, no encontrado"},
                        Caso{"lpdf7200", true, nullptr}}) {
    SCOPED_TRACE(c.modelo);
    fs::remove(resultado_);
    linea_.SetModelo(c.modelo);
    EXPECT_EQ(Inic_ses_cli(resultado_.c_str()), c.abre);
    if (c.linea != nullptr) {
      EXPECT_EQ(Lineas(resultado_), std::vector<std::string>{platform::Utf8ToCp1252(c.linea)});
    } else {
      EXPECT_FALSE(fs::exists(resultado_));
    }
  }
  // The model differing only in case is the sample's, emulated.
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
  ASSERT_EQ(lds.size(), 1u);
  EXPECT_EQ(lds[0]->status_comms, COMMS_EMULA);
  EXPECT_NE(std::string(lds[0]->nombre).find("LPDF7200"), std::string::npos) << lds[0]->nombre;
}

// A profile of the model's name that is no regular file (a folder, a FIFO,
// a device, a link to one of them) is left out of the scan unread: the
// line names it and says why.
TEST_F(ComandosFileSet, AProfileThatIsNoRegularFileIsNamed) {
  const fs::path perfiles = cfg_->cfg().GetPathPrp();
  fs::create_directory(perfiles / "LPDF9901.prp");
  ASSERT_EQ(::mkfifo((perfiles / "LPDF9902.PRP").c_str(), 0600), 0);
  fs::create_directory(dir() / "carpeta");
  fs::create_symlink(dir() / "carpeta", perfiles / "LPDF9903.prp");
  const std::string sin_dispositivo = prueba::CreaDispositivo(perfiles / "LPDF9904.prp", prueba::Dispositivo::kNulo);
  struct Caso {
    const char* modelo;
    const char* perfil;  // the file the line names
  };
  for (const Caso& c : {Caso{"LPDF9901", "LPDF9901.prp"}, Caso{"lpdf9902", "LPDF9902.PRP"},
                        Caso{"LPDF9903", "LPDF9903.prp"}, Caso{"LPDF9904", "LPDF9904.prp"}}) {
    SCOPED_TRACE(c.modelo);
    if (std::string(c.modelo) == "LPDF9904" && !sin_dispositivo.empty()) {
      std::printf("(no device: %s)\n", sin_dispositivo.c_str());
      continue;
    }
    fs::remove(resultado_);
    linea_.SetModelo(c.modelo);
    EXPECT_FALSE(Inic_ses_cli(resultado_.c_str()));
    EXPECT_EQ(Lineas(resultado_), std::vector<std::string>{platform::Utf8ToCp1252(
                                      std::string("[5] Modelo=") + c.modelo + ", no encontrado: " +
                                      (perfiles / c.perfil).string() + ": no es un fichero regular")});
  }
  // A link that leads nowhere is a missing profile, as one of another name.
  fs::create_symlink(dir() / "no_hay.prp", perfiles / "LPDF9905.prp");
  fs::remove(resultado_);
  linea_.SetModelo("LPDF9905");
  EXPECT_FALSE(Inic_ses_cli(resultado_.c_str()));
  EXPECT_EQ(Lineas(resultado_), std::vector<std::string>{"[5] Modelo=LPDF9905, no encontrado"});
  for (const char* n : {"LPDF9901.prp", "LPDF9902.PRP", "LPDF9903.prp", "LPDF9904.prp", "LPDF9905.prp"}) {
    std::error_code ec;
    fs::remove(perfiles / n, ec);
  }
}

TEST_F(ComandosFileSet, CheckOfAMissingFile) {
  ASSERT_NE(Abre("LPDF7200"), nullptr);
  const std::string falta = (dir() / "falta.xml").string();
  EXPECT_FALSE(Comprueba(falta));
  EXPECT_EQ(Lineas(resultado_),
            (std::vector<std::string>{"[10] Invalid P&C Settings file", "[5] Fichero no existe " + falta}));
}

// The sample's checks: R79_T_TRI above R79_T_MONO, BF_T2 not below BF_T1.
TEST_F(ComandosFileSet, CheckWritesEveryFailingCheckUnderItsStatus) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr);
  const std::string bien = Fichero(
      "bien.xml", DocumentoReales(ld, {{"R79_T_TRI", 2}, {"R79_T_MONO", 1}, {"BF_T2", 0.3f}, {"BF_T1", 0.2f}}));
  EXPECT_TRUE(Comprueba(bien));
  EXPECT_EQ(Lineas(resultado_), std::vector<std::string>{"[0] OK"});

  fs::remove(resultado_);
  const std::string mal = Fichero(
      "mal.xml", DocumentoReales(ld, {{"R79_T_TRI", 0.5f}, {"R79_T_MONO", 1}, {"BF_T2", 0.1f}, {"BF_T1", 0.2f}}));
  EXPECT_FALSE(Comprueba(mal));
  const std::vector<std::string> l = Lineas(resultado_);
  ASSERT_EQ(l.size(), 3u) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(l[0], "[10] Invalid P&C Settings file");
  auto path = [&](const char* acro) { return DamePathAjuste(BuscaAjustePorAcronimo(acro, ld->p_grp_ajs)); };
  EXPECT_EQ(l[1], platform::Utf8ToCp1252(path("R79_T_TRI") + " must be greater than " + path("R79_T_MONO")));
  EXPECT_EQ(l[2], platform::Utf8ToCp1252(path("BF_T2") + " must be greater or equal than " + path("BF_T1")));

  // The PC copy holds the checked values.
  NODO_AJUSTE* tri = BuscaAjustePorAcronimo("R79_T_TRI", ld->p_grp_ajs);
  EXPECT_FLOAT_EQ(LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(tri, 0, LOCAL))), 0.5f);
}

// Checks whose settings the file leaves without a value cannot run: they
// write nothing and do not fail the file.
TEST_F(ComandosFileSet, CheckThatCannotRunWritesNothing) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr);
  const std::string solo = Fichero("solo.xml", DocumentoReales(ld, {{"GEN_LONGITUD", 12.5f}}));
  EXPECT_TRUE(Comprueba(solo));
  EXPECT_EQ(Lineas(resultado_), std::vector<std::string>{"[0] OK"});
}

// A file the XML layer refuses is an invalid settings file, with the
// layer's reason (here none it could name); the values it refuses are listed
// under the status, and the check failed.
TEST_F(ComandosFileSet, CheckOfAFileTheXmlLayerRefuses) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr);
  EXPECT_FALSE(Comprueba(Fichero("roto.xml", "no es un documento\r\n")));
  EXPECT_EQ(Lineas(resultado_),
            (std::vector<std::string>{"[10] Invalid P&C Settings file", "Error, no se ha completado la tarea"}));

  fs::remove(resultado_);
  const std::string corto = Fichero("corto.xml", NombreLista(ld, "GEN_LONGITUD") + " 01\r\n");
  EXPECT_FALSE(Comprueba(corto));
  EXPECT_EQ(Lineas(resultado_), (std::vector<std::string>{"[10] Invalid P&C Settings file",
                                                          "Valor rechazado " + NombreLista(ld, "GEN_LONGITUD")}));
}

TEST_F(ComandosFileSet, GetFileSetOfAModelWithoutFileSet) {
  ASSERT_NE(Abre("PDVF1000"), nullptr);
  const std::string destino = (dir() / "fileset.xml").string();
  for (const char* comando : {"GETFILESET", "GETFILESETWITHDESC"}) {
    SCOPED_TRACE(comando);
    fs::remove(resultado_);
    EXPECT_FALSE(EjecutaComandoFileSet("PDVF1000", comando, destino.c_str(), nullptr, nullptr, resultado_.c_str()));
    EXPECT_EQ(Lineas(resultado_),
              (std::vector<std::string>{"[5] Invalid input parameters", "[5] Perfil PDVF1000 sin FILESET"}));
    EXPECT_FALSE(fs::exists(destino));
  }
}

TEST_F(ComandosFileSet, InputFilesMustBeReadable) {
  const std::string hay = Fichero("hay.xml", "x");
  const std::string falta = (dir() / "falta.xml").string();
  struct Caso {
    const char* nombre;
    const char* primero;
    const char* segundo;
    std::string mensaje;
  };
  for (const Caso& c : {Caso{"no first", nullptr, hay.c_str(), "[1008] Unreachable write destination file "},
                        Caso{"first missing", falta.c_str(), nullptr, "[1006] Unreachable file " + falta},
                        Caso{"second missing", hay.c_str(), falta.c_str(), "[1006] Unreachable file " + falta},
                        Caso{"a folder", dir().c_str(), nullptr, "[1006] Unreachable file " + dir().string()},
                        Caso{"both there", hay.c_str(), hay.c_str(), ""}, Caso{"no second", hay.c_str(), "", ""}}) {
    SCOPED_TRACE(c.nombre);
    std::string mensaje = "sin tocar";
    EXPECT_EQ(CompruebaFicherosCLI(c.primero, c.segundo, &mensaje), c.mensaje.empty());
    EXPECT_EQ(mensaje, c.mensaje.empty() ? "sin tocar" : c.mensaje);
  }
}

// ---- device commands against the test relay ---------------------------------

class ComandosEnRele : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    TablaPerfiles().Anade("PDVF1000********",
                          (kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/PDVF1000.prp").c_str(),
                          "PDVF1000", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_PDVF1000_1.05_4660", (kDatos + "/configs/CFG_PDVF1000.cfp").c_str(),
                                 "CFG_PDVF1000_1.05_4660", 0, 0, 0);
    TablaPerfiles().Anade("AKVE3000********",
                          (kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/AKVE3000.prp").c_str(),
                          "AKVE3000", 200, 0, 0);
    TablaConfiguraciones().Anade("CFG_AKVE3000_1.00_301", (kDatos + "/configs/CFG_AKVE3000.cfp").c_str(),
                                 "CFG_AKVE3000_1.00_301", 0, 0, 0);
    RegistraVentanaNotificaciones(ventana_.Create());
    FijaDocumentosXML(prueba::DocumentosXmlPrueba());
    linea_.SetModoApp("cli");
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
    PruebaGestorEnVivo::TearDown();
  }
  // The relay playing the sample session of the model at address 1, and
  // the sample installation opened on it.
  LOGICAL_DEVICE* Abre(const std::string& modelo) {
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    if (!rele_->Listo() || !rele_->Orden("equipo 1 " + kDatos + "/rele/sesion_" + modelo + ".txt")) return nullptr;
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.sesiones.size() != 1 || ventana_.sesiones[0]->p_lds->size() != 1) return nullptr;
    rele_->Registro();
    host().Clear();
    reloj_.Pausas();
    return ventana_.sesiones[0]->p_lds->front();
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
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
  // The device's value of a float setting in table 0, read back from it.
  float LeidoDelEquipo(LOGICAL_DEVICE* ld, const char* acro) {
    EXPECT_TRUE(PedirAjustes(ld, ventana_.sesiones[0], false, -1)) << Cajas();
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
    return LeeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, 0, REMOTO)));
  }
  uint32_t SegundosEsperados() {
    const std::vector<uint32_t> p = reloj_.Pausas();
    return std::accumulate(p.begin(), p.end(), 0u) / 1000;
  }

  std::unique_ptr<ReleProceso> rele_;
  CLineaComandos linea_;
  VentanaSesiones ventana_;
  const std::string resultado_ = (dir() / "Resultado.txt").string();
};

TEST_F(ComandosEnRele, SendSettingsLeavesTheFilesValuesInTheDevice) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::string xml = Fichero("ajustes.xml", DocumentoReales(ld, {{"R79_T_TRI", 3.5f}, {"GEN_LONGITUD", 77}}));
  ASSERT_TRUE(ImportaYEnviaAjustes(ld, xml.c_str())) << Cajas();
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
  EXPECT_FLOAT_EQ(LeidoDelEquipo(ld, "R79_T_TRI"), 3.5f);
  EXPECT_FLOAT_EQ(LeidoDelEquipo(ld, "GEN_LONGITUD"), 77.0f);
}

// Every text and address-text setting of the device goes out in its
// request-list form (the device's characters, no terminator) and the device
// holds it: its image carries those bytes and a read gives them back. A
// text filling its whole field is the case with no room for a terminator.
TEST_F(ComandosEnRele, SendSettingsCarriesEveryTextSetting) {
  struct Caso {
    const char* nombre;
    std::string texto;  // cut or zero-filled to each text's field
    int ip[4];
  };
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  std::vector<NODO_AJUSTE*> textos;
  RecorreAjustes(ld->p_grp_ajs, [&](NODO_AJUSTE* a) {
    if (a->tipo_aj == DOS8XASCII || a->tipo_aj == DDIR_IP_ASCII) textos.push_back(a);
  });
  ASSERT_EQ(textos.size(), 2u);  // the position's name and the gateway
  for (const Caso& c : {Caso{"texts filling their fields", std::string(64, 'N'), {10, 20, 30, 40}},
                        Caso{"short texts", "Salida 2", {192, 168, 1, 254}}}) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    std::string documento;
    std::vector<std::vector<uint8_t>> enviados;
    for (NODO_AJUSTE* a : textos) {
      std::vector<uint8_t> com(static_cast<std::size_t>(Dame_tam_dato_COM(a)), 0);
      if (a->tipo_aj == DOS8XASCII) {
        std::memcpy(com.data(), c.texto.data(), std::min(com.size(), c.texto.size()));
      } else {
        std::snprintf(reinterpret_cast<char*>(com.data()), com.size(), "%03d.%03d.%03d.%03d", c.ip[0], c.ip[1],
                      c.ip[2], c.ip[3]);
      }
      documento += NombreLista(ld, a->acro_aju) + Hex(com) + "\r\n";
      enviados.push_back(com);
    }
    ASSERT_TRUE(ImportaYEnviaAjustes(ld, Fichero("textos.xml", documento).c_str())) << Cajas();
    EXPECT_TRUE(TextosCajas().empty()) << Cajas();

    // Both sit in group 1 of set 1, whose image holds each text whole.
    const std::string imagen = rele_->Pregunta("estado 1 imagen 1 0 1 0");
    for (std::size_t i = 0; i < textos.size(); ++i) {
      EXPECT_NE(imagen.find(Hex(enviados[i])), std::string::npos) << textos[i]->acro_aju << "\n" << imagen;
    }

    ASSERT_TRUE(PedirAjustes(ld, ventana_.sesiones[0], false, -1)) << Cajas();
    for (std::size_t i = 0; i < textos.size(); ++i) {
      NODO_AJUSTE* a = textos[i];
      SCOPED_TRACE(a->acro_aju);
      EXPECT_EQ(a->bits_inv & 1u, 0u);
      const auto* rele = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, REMOTO));
      if (a->tipo_aj == DOS8XASCII) {
        EXPECT_EQ(Hex({rele, rele + enviados[i].size()}), Hex(enviados[i]));
      } else {
        EXPECT_EQ(Hex({rele, rele + 4}), Hex({static_cast<uint8_t>(c.ip[0]), static_cast<uint8_t>(c.ip[1]),
                                              static_cast<uint8_t>(c.ip[2]), static_cast<uint8_t>(c.ip[3])}));
      }
    }
  }
}

TEST_F(ComandosEnRele, SendSettingsThatCannotStart) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::string falta = (dir() / "falta.xml").string();
  EXPECT_FALSE(ImportaYEnviaAjustes(ld, falta.c_str()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falta fichero ajustes " + falta});
  {
    // An English user reads it in English.
    CFlujoTexto ingles;
    ASSERT_TRUE(
        ingles.Abre(std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/idiomas/entorno_ingles.txt"));
    TablaTraducciones tabla(true);
    int linea = 1;
    ASSERT_TRUE(tabla.LeeFicheroEntorno(ingles, linea)) << "line " << linea;
    EXPECT_STREQ(tabla.Busca("Falta fichero ajustes %s", TRD_ENTORNO), "Settings file missing: %s");
  }
  host().Clear();
  EXPECT_FALSE(ImportaYEnviaAjustes(ld, Fichero("roto.xml", "no es un documento\r\n").c_str()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falla envío ajustes"});
  EXPECT_TRUE(rele_->Registro().empty());
}

// Refusals of the settings set (ASDU 65): 204 fails the send; 209 and 210
// are waited out five seconds at a time for at most two minutes; any other
// refusal left once the send is over fails the command.
TEST_F(ComandosEnRele, SendSettingsRefused) {
  struct Caso {
    const char* nombre;
    const char* orden;
    bool resultado;
    uint32_t segundos;  // waited
  };
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::string xml = Fichero("ajustes.xml", DocumentoReales(ld, {{"R79_T_TRI", 4.5f}}));
  for (const Caso& c : {Caso{"204", "rechaza 1 65 204 1", false, 0},
                        Caso{"209 once, then accepted", "rechaza 1 65 209 1", true, 5},
                        Caso{"210 lasting", "rechaza 1 65 210 1000", false, 120},
                        Caso{"206", "rechaza 1 65 206 1", false, 0}}) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    Orden(c.orden);
    EXPECT_EQ(ImportaYEnviaAjustes(ld, xml.c_str()), c.resultado);
    EXPECT_EQ(SegundosEsperados(), c.segundos);
    if (!c.resultado) {
      EXPECT_NE(Cajas().find("Falla envío ajustes"), std::string::npos) << Cajas();
    }
    Orden("rechaza 1 65 208 0");
    EXPECT_EQ(ld->rec_env.ind_gen(), 0);
  }
}

// A setting that restarts the device: the command waits for it up to two
// minutes, a second at a time, and ends with the device communicating.
TEST_F(ComandosEnRele, SendOfARestartingSettingWaitsForTheDevice) {
  LOGICAL_DEVICE* ld = Abre("PDVF1000");
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::string xml = Fichero("reinicio.xml", DocumentoReales(ld, {{"I51_DIAL", 0.5f}}));
  // Busy for the whole wait: it never says it is ready.
  Orden("dfc 100000");
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, xml.c_str())) << Cajas();
  EXPECT_EQ(SegundosEsperados(), 120u);
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  Orden("dfc 0");

  // Ready at the first poll: one second.
  EXPECT_TRUE(ImportaYEnviaAjustes(ld, xml.c_str())) << Cajas();
  EXPECT_EQ(SegundosEsperados(), 1u);
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
}

// Runs a task at the first pause of one second, then pauses as the clock
// it stands for.
class RelojConTarea : public prueba::RelojSinPausas {
 public:
  void Espera(uint32_t ms) override {
    if (ms == 1000 && tarea) {
      std::function<void()> t = std::move(tarea);
      tarea = nullptr;
      t();
    }
    RelojSinPausas::Espera(ms);
  }
  std::function<void()> tarea;
};

// The inactivity period restarts a KVE's communication: once the device took
// it the command waits for it two minutes at most, and a device that never
// answers again does not fail the command.
TEST_F(ComandosEnRele, SendOfTheInactivityPeriodWaitsTwoMinutesForADeviceThatNeverAnswers) {
  LOGICAL_DEVICE* ld = Abre("AKVE3000");
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_EQ(ld->tipo_equipo, TIPO_KVE);
  // 30 minutes, in the device's 32 bits.
  const std::string xml = Fichero("inactividad.xml", NombreLista(ld, "IAJSPERIODOINACTIVIDAD") + " 1e 00 00 00\r\n");
  // At the wait's first second the device has the value and is gone for
  // good: every later call is refused at once.
  std::string imagen;
  RelojConTarea reloj;
  reloj.tarea = [&] {
    imagen = rele_->Pregunta("estado 1 imagen 1 0 1 0");
    rele_.reset();
  };
  FijaRelojComms(&reloj);
  const bool enviado = ImportaYEnviaAjustes(ld, xml.c_str());
  FijaRelojComms(&reloj_);
  EXPECT_TRUE(enviado) << Cajas();
  EXPECT_EQ(rele_, nullptr) << "the command never waited a second";
  EXPECT_EQ(imagen.substr(0, 18), "ESTADO 1e 00 00 00") << imagen;
  const std::vector<uint32_t> pausas = reloj.Pausas();
  EXPECT_EQ(std::count(pausas.begin(), pausas.end(), 1000u), 120);
  EXPECT_EQ(ld->status_comms, COMMS_BIEN);
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
}

TEST_F(ComandosEnRele, MeasuresAreWrittenOneLineEach) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  MEDIDA_CLI m[3] = {};
  std::strcpy(m[0].nombre, "IA");
  m[0].tipo = MEDIDA_FLOAT;
  std::strcpy(m[1].nombre, "EQ_LISTO");
  m[1].tipo = MEDIDA_BYTE;
  std::strcpy(m[2].nombre, "N_DISPAROS");
  m[2].tipo = MEDIDA_ENTERO;
  ASSERT_TRUE(PedirMedidasCLI(ld, m, 3, resultado_.c_str())) << Cajas();
  // The sample device's state image.
  EXPECT_EQ(Lineas(resultado_), (std::vector<std::string>{"IA = 1.250000", "EQ_LISTO = 1", "N_DISPAROS = 22"}));
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
}

// The sample measures file names states the sample device gives.
TEST_F(ComandosEnRele, SampleMeasuresFileReadsWhole) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  std::vector<MEDIDA_CLI> medidas;
  for (const std::string& l : Lineas(kDatos + "/medidas/medidas_LPDF7200.txt")) {
    if (l.empty()) continue;
    const std::size_t coma = l.find(',');
    ASSERT_NE(coma, std::string::npos) << l;
    MEDIDA_CLI m{};
    std::snprintf(m.nombre, sizeof m.nombre, "%s", l.substr(0, coma).c_str());
    m.tipo = std::stoi(l.substr(coma + 1));
    medidas.push_back(m);
  }
  ASSERT_EQ(medidas.size(), 6u);
  ASSERT_TRUE(PedirMedidasCLI(ld, medidas.data(), static_cast<int32_t>(medidas.size()), resultado_.c_str()))
      << Cajas();
  EXPECT_EQ(Lineas(resultado_).size(), medidas.size());
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

// A list the command cannot read as asked (a kind it has no size for, no
// element at all) is refused before the device is asked anything.
TEST_F(ComandosEnRele, MeasuresOfAnUnknownKindOrNoneAreNotAsked) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  rele_->Registro();
  MEDIDA_CLI m[2] = {};
  std::strcpy(m[0].nombre, "IB");
  m[0].tipo = MEDIDA_FLOAT;
  std::strcpy(m[1].nombre, "IA");
  m[1].tipo = 9;
  EXPECT_FALSE(PedirMedidasCLI(ld, m, 2, resultado_.c_str()));
  EXPECT_FALSE(PedirMedidasCLI(ld, m, 0, resultado_.c_str()));
  EXPECT_TRUE(rele_->Registro().empty());
  EXPECT_TRUE(Lineas(resultado_).empty());
  EXPECT_EQ(ld->rec_env.ind_gen(), 0);
}

// On a live device the protocol fails a state read whole when any element
// is missing; a simulated device leaves a one-byte element it does not know
// unanswered and still answers the rest. The one not sent gets a line that
// says so, never a value.
TEST_F(ComandosFileSet, MeasureThatDoesNotArriveKeepsItsLineAndFails) {
  int32_t indices[kNumDireccionesSimuladas];
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  indices[1] = prueba::IndiceModelo("LPDF7200");
  ASSERT_TRUE(AbreSesion(indices, SES_SIMULACION, true));
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, [](LOGICAL_DEVICE*) { return true; });
  ASSERT_EQ(lds.size(), 1u);
  MEDIDA_CLI m[3] = {};
  std::strcpy(m[0].nombre, "IA");
  m[0].tipo = MEDIDA_FLOAT;
  std::strcpy(m[1].nombre, "NO_EXISTE");
  m[1].tipo = MEDIDA_BYTE;
  std::strcpy(m[2].nombre, "EQ_LISTO");
  m[2].tipo = MEDIDA_BYTE;
  EXPECT_FALSE(PedirMedidasCLI(lds[0], m, 3, resultado_.c_str()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Elemento no recibido:NO_EXISTE"});
  const std::vector<std::string> l = Lineas(resultado_);
  ASSERT_EQ(l.size(), 3u) << prueba::LeeFichero(resultado_);
  EXPECT_EQ(l[0].rfind("IA = ", 0), 0u) << l[0];
  EXPECT_EQ(l[1], "Elemento no recibido:NO_EXISTE");
  EXPECT_EQ(l[2].rfind("EQ_LISTO = ", 0), 0u) << l[2];
  EXPECT_EQ(lds[0]->rec_env.ind_gen(), 0);
}

TEST_F(ComandosEnRele, SendConfDeliversBothTransferFiles) {
  LOGICAL_DEVICE* ld = Abre("LPDF7200");
  ASSERT_NE(ld, nullptr) << Cajas();
  const std::string cpt = (dir() / "NUEVA.CPT").string();
  fs::copy_file(kDatos + "/pruebas/sclmerge/CFG_LPDF7200.cpt", cpt);
  ASSERT_TRUE(EnviaConfiguracionCLI(ld, cpt.c_str(), resultado_.c_str())) << Cajas();
  EXPECT_EQ(std::string(ld->path_cfp_cpt_nuevo), cpt);
  EXPECT_EQ(std::string(ld->path_cfp_compilado), DirectorioTrabajo() + "NUEVA.CPT.cmp");
  EXPECT_STRNE(ld->config_nueva.version, "");
  const std::string c = prueba::LeeFichero(DirectorioTrabajo() + kFicheroCompilado);
  const std::string r = rele_->Pregunta("estado 1 recibido 11");
  EXPECT_EQ(r, "ESTADO" + Hex(std::vector<uint8_t>(c.begin(), c.end())));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
