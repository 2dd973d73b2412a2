// The session list's own texts and checks: the description of every kind of
// session and channel, the session name cut to its field, the re-check of a
// failed device against the test relay (identification and configuration
// report changed between two checks), and the closing of a live session
// whose port disappeared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/globales.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

// Checks the session list in two ways. The first tests build a SESION_INT on the stack, fill its
// fields and compare the texts produced from them, with no link at all. The live tests go through
// SesionViva, which opens a real session on the relay process: an order changes what the relay
// answers, the call under test runs on the shared ses_ or ld_, and the returned text, the relay's
// record or the trace shows what happened. Profiles have to be registered before the session
// opens, and the session is closed before the base fixtures are undone.
const std::string kDatos = SETARA_DIR_DATOS;

// ---- description and name

struct CasoDescripcion {
  const char* caso;
  TIPO_SESION tipo;
  uint32_t canal;
  // Zero in the cases whose text prints no speed.
  uint32_t velocidad;
  const char* esperada;
};

TEST(DescripcionSesion, EveryKindOfSessionAndChannelIsDescribed) {
  const CasoDescripcion casos[] = {
      {"simulation", SES_SIMULACION, COM_LAN, 0, "Norte\nSIMULA"},
      {"emulation", SES_EMULACION, COM_LAN, 0, "Norte"},
      {"LAN", SES_PROCOME30, COM_LAN, 0,
       "Norte\nPROCOME30\nLAN\nUCS Vantor\nDirección IP: 192:168:5:20\nPuerto: 24000"},
      {"LAN with TLS", SES_PROCOME30, COM_LAN_TLS, 0,
       "Norte\nPROCOME30\nLAN-TLS\nUCS Vantor\nDirección IP: 192:168:5:20\nPuerto: 24000"},
      {"serial", SES_PROCOME30, COM_RS232, 19200,
       "Norte\nPROCOME30\nDIRECTA\nPuerto: COM3\nVelocidad: 19200\nBits de datos: 7, Bits de stop: 2, Paridad: Par"
       "\n    T. primer carácter (ms): 1200\n    T. mensaje (ms): 320\n    T. entre reintentos (ms): 1000"
       "\n    Nº de reintentos: 3"},
      {"serial at an unknown speed", SES_PROCOME30, COM_RS232, 14400,
       "Norte\nPROCOME30\nDIRECTA\nPuerto: COM3\nVelocidad: <<?\?\?>>\nBits de datos: 7, Bits de stop: 2, Paridad: Par"
       "\n    T. primer carácter (ms): 1200\n    T. mensaje (ms): 320\n    T. entre reintentos (ms): 1000"
       "\n    Nº de reintentos: 3"},
      {"modem", SES_PROCOME30, COM_MODEM, 1200,
       "Norte\nPROCOME30\nRTC\nPuerto: COM3\nTeléfono: 0034911234567\nVelocidad: 1200\nBits de datos: 7, "
       "Bits de stop: 2, Paridad: Par\n    T. primer carácter (ms): 1200\n    T. mensaje (ms): 320"
       "\n    T. entre reintentos (ms): 1000\n    Nº de reintentos: 3"},
  };
  for (const CasoDescripcion& c : casos) {
    SCOPED_TRACE(c.caso);
    SESION_INT ses;
    ses.tipo = c.tipo;
    PonNombreSesion(&ses, "Norte");
    DatosCom& d = ses.datos_com;
    // Port, telephone, address and times are filled in for every case, so the comparison also
    // proves that a kind leaves out what it does not use: the LAN texts carry no COM3 and the
    // serial text no telephone.
    d.tipo_de_Comunicacion = c.canal;
    d.tipo_red = LAN_USC_VANTOR;
    // The first octet goes in the top byte, giving 0xC0A80514, printed as 192:168:5:20. The
    // operands are unsigned because 192 shifted by 24 does not fit a signed 32-bit int.
    d.direccion_ip = (192u << 24) | (168u << 16) | (5u << 8) | 20u;
    d.puerto_tcp = 24000;
    std::strcpy(d.nombre_puerto, "COM3");
    std::strcpy(d.telefono, "0034911234567");
    d.velocidad = c.velocidad;
    // A code, not a count: the value 4 is described as 7 data bits. Likewise parity 2 is described
    // as "Par".
    d.bits_datos = 4;
    d.bits_stop = 2;
    d.paridad = 2;
    d.t_primer_caracter = 1200;
    d.t_mensaje = 320;
    d.t_entre_reintentos = 1000;
    d.n_reintentos = 3;
    DescripcionSesion(&ses);
    EXPECT_EQ(std::string(ses.descripcion), c.esperada);

    // Room for 15 characters and the terminator. "Norte\nPROCOME30" is exactly 15, so the longer
    // texts are cut there, while "Norte\nSIMULA", with 12, is copied whole.
    char copia[16];
    GetDeviceDescripcionSesion(copia, sizeof copia, &ses);
    EXPECT_EQ(std::string(copia), std::string(c.esperada).substr(0, 15));
  }
}

// A fixture is needed here because the test reads the message boxes that the environment collects.
class DescripcionCanal : public prueba::PruebaConEntorno {};

TEST_F(DescripcionCanal, AChannelKindOutsideTheTableIsReportedAndEndsTheText) {
  SESION_INT ses;
  ses.tipo = SES_PROCOME30;
  PonNombreSesion(&ses, "Norte");
  ses.datos_com.tipo_de_Comunicacion = 7;
  DescripcionSesion(&ses);
  EXPECT_STREQ(ses.descripcion, "Norte\nPROCOME30\n<<?\?\?>>");
  // Fatal on purpose: the next line indexes the first box, which must exist.
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("FALSE"), std::string::npos) << TextosCajas()[0];
}

// A long substation text never leaves half a character at the end of the
// name, nor of a copy into a shorter text.
TEST(NombreSesion, ALongTextIsCutAtTheEndOfAWholeCharacter) {
  struct Caso {
    const char* caso;
    std::string texto;
    std::string esperado;
  };
  // The name keeps at most 127 bytes, and "ñ" takes two in UTF-8. After 126 letters it would end
  // at byte 128, so it is dropped whole and the "x" behind it is not moved up; after 125 it ends
  // at 127 and stays. "€" takes three, so after 125 letters it is dropped.
  const std::string a126(126, 'a');
  const Caso casos[] = {
      {"fits", "Subestación Norte", "Subestación Norte"},
      {"ASCII cut at 127 bytes", std::string(200, 'b'), std::string(127, 'b')},
      {"two-byte character across the end", a126 + "ñx", a126},
      {"three-byte character across the end", std::string(125, 'a') + "€", std::string(125, 'a')},
      {"two-byte character ending at the end", std::string(125, 'a') + "ñ", std::string(125, 'a') + "ñ"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    SESION_INT ses;
    // Filled without any terminator, so that a name left unterminated would read on into the z's
    // and fail the comparison.
    std::memset(ses.nombre, 'z', sizeof ses.nombre);
    PonNombreSesion(&ses, c.texto.c_str());
    EXPECT_EQ(std::string(ses.nombre), c.esperado);
  }
  SESION_INT ses;
  PonNombreSesion(&ses, "Subestación");
  char corto[11];
  GetDeviceNombreSesion(corto, sizeof corto, &ses);
  EXPECT_STREQ(corto, "Subestaci");  // only the first byte of "ó" would fit
  EXPECT_TRUE(EsSesionValida(&ses));
  EXPECT_FALSE(EsSesionValida(nullptr));
}

// ---- live sessions against the test relay

std::string Hex(const std::vector<uint8_t>& b) {
  return prueba::Hex(b);
}

std::vector<uint8_t> Informe(const std::string& identificador, uint16_t version, uint16_t numero) {
  return prueba::InformeConfiguracion(identificador, version, numero);
}

class SesionViva : public prueba::PruebaSesionEnRele {
 protected:
  void SetUp() override {
    PruebaSesionEnRele::SetUp();
    // A fatal assertion in the base only returns from the base's SetUp; without this check the
    // session would be opened on a half-prepared environment.
    if (HasFatalFailure()) return;
    // Must precede the opening, which looks for the device's profile and configuration in these
    // catalogues.
    prueba::RegistraLPDF7200();
    AbreSesionEnRele(kDatos + "/rele/sesion_LPDF7200.txt");
  }

  void TearDown() override {
    // Runs first because closing the session still uses the relay, the test clock and the
    // configuration, which the base then puts back.
    CierraSesionEnRele();
    PruebaSesionEnRele::TearDown();
  }

  // A refused order fails the test but returns only from this helper; the calling test goes on.
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  PAR_EQ& Equipo() { return *ses_->p_equipos->front(); }

  // The files (ASDU 179) asked of address 1 since the last look, by
  // information number.
  std::vector<int> FicherosPedidos() {
    // Frames that start with neither 0x68 nor 0x10 carry a ten-byte prefix, removed first. In a
    // variable-length frame the ASDU type is then at byte 6, its address at 9 and the information
    // number at 11; 14 bytes is the shortest that also holds the checksum and end byte.
    std::vector<int> infs;
    for (const std::string& m : rele_->Registro()) {
      if (m.rfind("MALA ", 0) == 0) continue;
      std::vector<uint8_t> b = prueba::Bytes(m);
      if (b.size() > 10 && b[0] != 0x68 && b[0] != 0x10) b.erase(b.begin(), b.begin() + 10);
      if (b.size() >= 14 && b[0] == 0x68 && b[6] == 179 && b[9] == 1) infs.push_back(b[11]);
    }
    return infs;
  }

  // The re-check with the text given on entry; the result and the text.
  std::pair<bool, std::string> Comprueba(const char* entrada = "") {
    // The buffer goes in already filled, so a caller can tell a reason written by the check from a
    // text left untouched.
    char texto[256];
    std::snprintf(texto, sizeof texto, "%s", entrada);
    const bool r = GetDevicePosibleComunicar(ld_, texto, sizeof texto);
    return {r, texto};
  }

};

TEST_F(SesionViva, ADeviceIsTheSameWhenItsIdentifierAndConfigurationIdentityMatch) {
  ASSERT_TRUE(Equipo().hay_cfp);
  ASSERT_STREQ(Equipo().ident_config, "CFG_LPDF7200_4.02_51966");
  // The identification ASDU of a PDVF1000.
  const std::string otro_modelo = "05 81 04 01 ff 00 02 50 44 56 46 31 30 30 30 0a 01 02 03";

  struct Caso {
    const char* caso;
    std::vector<std::string> ordenes;  // to the relay before the check
    const char* ident_config;          // the entry's
    bool esperado;
    std::string texto;                 // the reason (the text given on entry when none)
  };
  // The version travels as an integer in hundredths: 305 reads as 3.05 and matches the entry, 312
  // reads as 3.12 and does not. In a mismatch text the entry's identity comes before DIFF and the
  // device's after it. A full report has 26 octets, 22 of identifier and two each for version and
  // number. The silent relay comes last, so no later case depends on its answers.
  const Caso casos[] = {
      {"unchanged", {}, "CFG_LPDF7200_4.02_51966", true, ""},
      {"identity compared without regard to case", {}, "cfg_lpdf7200_4.02_51966", true, ""},
      {"version 305 number 7", {"fichero 1 10 " + Hex(Informe("CFG_LPDF7200", 305, 7))}, "CFG_LPDF7200_3.05_7",
       true, ""},
      {"version 312 number 7", {"fichero 1 10 " + Hex(Informe("CFG_LPDF7200", 312, 7))}, "CFG_LPDF7200_3.05_7",
       false, "tkMsgCFGIDCFG_LPDF7200_3.05_7DIFFCFG_LPDF7200_3.12_7"},
      {"configuration changed", {"fichero 1 10 " + Hex(Informe("CFG_OTRA", 402, 51966))}, "CFG_LPDF7200_4.02_51966",
       false, "tkMsgCFGIDCFG_LPDF7200_4.02_51966DIFFCFG_OTRA_4.02_51966"},
      {"report without identifier", {"fichero 1 10 " + Hex(Informe("", 402, 51966))}, "CFG_LPDF7200_4.02_51966",
       false, ""},
      {"report shorter than 26 octets", {"fichero 1 10 43 46 47 00 00"}, "CFG_LPDF7200_4.02_51966", false,
       "No se obtiene identificador de configuración(1)."},
      {"report refused", {"rechazafichero 1 10 5"}, "CFG_LPDF7200_4.02_51966", false,
       "No se obtiene identificador de configuración(1)."},
      {"identifier changed", {"identidad 1 " + otro_modelo}, "CFG_LPDF7200_4.02_51966", false,
       "tkMsgIDLPDF7200********DIFFPDVF1000********"},
      {"no answer", {"silencio 100"}, "CFG_LPDF7200_4.02_51966", false, "No se obtiene identificador"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    // Loads the sample device again before the case's own orders, so that a report or identity set
    // by an earlier case does not carry over.
    Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt");
    for (const std::string& o : c.ordenes) Orden(o);
    std::snprintf(Equipo().ident_config, sizeof Equipo().ident_config, "%s", c.ident_config);
    const auto [r, texto] = Comprueba();
    EXPECT_EQ(r, c.esperado);
    EXPECT_EQ(texto, c.texto);
  }
  // Reasons for a refusal are handed back in the text; none of these cases opens a message box.
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(SesionViva, WithoutAConfigurationFileOnlyTheIdentifierIsAsked) {
  Equipo().hay_cfp = false;
  // This report would not match the entry, so a true result below shows that it was not compared.
  Orden("fichero 1 10 " + Hex(Informe("CFG_OTRA", 101, 1)));
  // Called only to discard the requests made while the session was opening.
  FicherosPedidos();
  EXPECT_EQ(Comprueba("no_sacar_cartel"), std::make_pair(true, std::string("no_sacar_cartel")));
  EXPECT_TRUE(FicherosPedidos().empty());

  // With the flag back and the same report in the relay, the check fails, after exactly one
  // request for file 10.
  Equipo().hay_cfp = true;
  EXPECT_FALSE(Comprueba().first);
  EXPECT_EQ(FicherosPedidos(), std::vector<int>{10});
}

// Closing a live session removes it from the list; its channel is closed
// unless its port disappeared (COMMS_CONGELADA).
TEST_F(SesionViva, ClosingWithAFrozenPortLeavesTheChannelAlone) {
  const std::string traza = (dir() / "traza.txt").string();
  for (const int32_t motivo : {COMMS_CONGELADA, COMMS_BIEN}) {
    SCOPED_TRACE(motivo);
    // The first round closed the session opened by SetUp, so the second needs one of its own. Bit
    // 1 of the mask selects address 1.
    if (motivo == COMMS_BIEN) {
      uint8_t mascara[32] = {0x02};
      ses_ = new SESION_INT();
      ses_->tipo = SES_PROCOME30;
      prueba::LineaTcpRele(&ses_->datos_com, *rele_, 300);
      ses_->datos_com.t_mensaje = 200;
      ses_->datos_com.t_primer_caracter = 300;
      ses_->datos_com.n_reintentos = 2;
      ses_->p_equipos = OpenSesProc(256, mascara, ses_);
      ASSERT_NE(ses_->p_equipos, nullptr);
      ListaSesiones()->push_back(ses_);
    }
    ASSERT_EQ(NumeroSesiones(), 1);
    // Traced only around the close, so that nothing from the opening reaches the file.
    ActivaTraza(true, traza.c_str());
    CloseSes(ses_, motivo);
    ActivaTraza(false, "");
    ses_ = nullptr;
    EXPECT_EQ(NumeroSesiones(), 0);
    const std::string texto = prueba::LeeFichero(traza);
    // Expected for both reasons: it proves the trace was written, so the missing channel line in
    // the frozen case means the channel was not closed.
    EXPECT_NE(texto.find("CloseSes-3"), std::string::npos);
    EXPECT_EQ(texto.find("CierraCanalDeComunicaciones") != std::string::npos, motivo != COMMS_CONGELADA);
    // Each round must read only its own trace.
    fs::remove(traza);
  }
  // Both reasons, the frozen port included, must give back the profile handles.
  EXPECT_TRUE(ListaGHP().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
