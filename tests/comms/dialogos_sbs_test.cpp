// What the installation editor decides apart from its window: the record it
// starts from, the controls of each kind, the checks of its OK and the
// record they build, and the chooser's path and preview.

#include "comms/dialogos_sbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "comms/tapi_funs.h"
#include "tests/support/test_support.h"

namespace {

// Adds nothing to the base, which supplies the captured message boxes and the scratch directory.
// Tests that need neither use plain TEST.
class DialogosSbs : public prueba::PruebaConEntorno {};

// A record whose values differ from the editor's defaults, such as 9600 against 38400 or port 2404
// against 32001, so a test can tell a kept field from a reset one.
INSTALACION_SBS Serie() {
  INSTALACION_SBS s;
  std::strcpy(s.texto_subestacion, "Arenales");
  s.protocolo = PROTOCOLO_PROCOME30;
  DatosCom& d = s.datos_com;
  d.tipo_de_Comunicacion = COM_RS232;
  std::strcpy(d.nombre_puerto, "COM7");
  d.velocidad = 9600;
  d.bits_datos = 4;
  d.bits_stop = 2;
  d.paridad = 1;
  d.timers_defecto = 0;
  d.t_primer_caracter = 11;
  d.t_mensaje = 22;
  d.t_entre_reintentos = 33;
  d.n_reintentos = 4;
  std::strcpy(d.telefono, "555");
  d.id_linea_tapi = 77;
  d.tipo_red = LAN_TRANSPARENTE;
  d.direccion_ip = 0x0A000001;
  d.puerto_tcp = 2404;
  d.t_mensaje_red = 7000;
  d.t_negociacion = 3000;
  return s;
}

TEST_F(DialogosSbs, NormalisationKeepsWhatTheProtocolAndKindCarry) {
  // Serial fields kept by kinds 0 and 1, network fields by 2 and 3; the
  // rest are the editor's defaults, with this computer's first modem line.
  uint32_t id_primera = 0;
  // The id and name start as zero and empty, so the comparisons below have defined values on a
  // computer without a modem line.
  char nombre_primera[64] = {};
  const bool hay_linea = PrimeraLineaModem(&id_primera, nombre_primera, sizeof nombre_primera);
  for (uint32_t tipo : {COM_RS232, COM_MODEM, COM_LAN, COM_LAN_TLS}) {
    // A fresh record for each kind, because NormalizaInstalacion rewrites it in place.
    INSTALACION_SBS s = Serie();
    s.datos_com.tipo_de_Comunicacion = tipo;
    NormalizaInstalacion(&s);
    const DatosCom& d = s.datos_com;
    const bool serie = tipo == COM_RS232 || tipo == COM_MODEM;
    EXPECT_STREQ(s.texto_subestacion, "Arenales");
    EXPECT_EQ(s.protocolo, PROTOCOLO_PROCOME30);
    EXPECT_EQ(d.tipo_de_Comunicacion, tipo);
    EXPECT_STREQ(d.nombre_puerto, serie ? "COM7" : "COM1") << tipo;
    EXPECT_EQ(d.velocidad, serie ? 9600u : 38400u) << tipo;
    EXPECT_EQ(d.paridad, serie ? 1u : 2u) << tipo;
    EXPECT_EQ(d.t_primer_caracter, serie ? 11u : 1200u) << tipo;
    EXPECT_EQ(d.timers_defecto, serie ? 0 : 1) << tipo;
    // Three outcomes: a modem keeps its own number, and the other kinds get a default that depends
    // on whether this computer has a modem line.
    EXPECT_STREQ(d.telefono, tipo == COM_MODEM ? "555" : hay_linea ? "0123456789" : "****") << tipo;
    EXPECT_EQ(d.id_linea_tapi, tipo == COM_MODEM ? 77u : id_primera) << tipo;
    EXPECT_STREQ(d.texto_linea, nombre_primera) << tipo;  // the modem keeps the first line's name too
    EXPECT_EQ(d.direccion_ip, serie ? 0x80808080u : 0x0A000001u) << tipo;
    EXPECT_EQ(d.puerto_tcp, serie ? 32001 : 2404) << tipo;
    EXPECT_EQ(d.t_mensaje_red, serie ? 5000 : 7000) << tipo;
    EXPECT_EQ(d.t_negociacion, serie ? 1000u : 3000u) << tipo;
    EXPECT_EQ(d.tipo_red, serie ? LAN_USC_VANTOR : LAN_TRANSPARENTE) << tipo;
  }
}

TEST_F(DialogosSbs, NormalisationOfNoOrUnknownProtocolKeepsOnlyTheText) {
  // No protocol and an unknown one, 7, end in the same record: protocol none, defaults in the line
  // data, and only the text kept.
  for (int32_t protocolo : {PROTOCOLO_NINGUNO, 7}) {
    INSTALACION_SBS s = Serie();
    s.protocolo = protocolo;
    NormalizaInstalacion(&s);
    EXPECT_EQ(s.protocolo, PROTOCOLO_NINGUNO);
    EXPECT_STREQ(s.texto_subestacion, "Arenales");
    EXPECT_STREQ(s.datos_com.nombre_puerto, "COM1");
    EXPECT_EQ(s.datos_com.velocidad, 38400u);
  }
  // The count covers both passes of the loop, so having no protocol raises no box.
  EXPECT_EQ(TextosCajas().size(), 1u);  // the unknown protocol is reported
}

// HabilitacionSbs works from its three arguments alone, so no window is needed. The first two rows
// differ only in the default timing flag: the timing edits of a serial line open when it is off.
// The last row shows that without a protocol everything is disabled, even for a kind that would
// otherwise enable controls.
TEST(HabilitacionSbs, ControlsOfEachKind) {
  struct Caso {
    int32_t protocolo;
    uint32_t tipo;
    bool defecto;
    bool velocidad, puerto, tiempos, telefono, direccion, red, negociacion;
  };
  const Caso casos[] = {
      {PROTOCOLO_PROCOME30, COM_RS232, true, true, true, false, false, false, false, false},
      {PROTOCOLO_PROCOME30, COM_RS232, false, true, true, true, false, false, false, false},
      {PROTOCOLO_PROCOME30, COM_MODEM, true, false, true, false, true, false, false, false},
      {PROTOCOLO_PROCOME30, COM_LAN, false, false, false, false, false, true, true, false},
      {PROTOCOLO_PROCOME30, COM_LAN_TLS, false, false, false, false, false, true, false, true},
      {PROTOCOLO_NINGUNO, COM_RS232, false, false, false, false, false, false, false, false},
  };
  for (const Caso& c : casos) {
    const HABILITACION_SBS h = HabilitacionSbs(c.protocolo, c.tipo, c.defecto);
    // The kind selector depends on the protocol alone, not on the kind or the timing flag.
    EXPECT_EQ(h.tipo, c.protocolo == PROTOCOLO_PROCOME30);
    EXPECT_EQ(h.velocidad, c.velocidad) << c.tipo;
    EXPECT_EQ(h.puerto, c.puerto) << c.tipo;
    EXPECT_EQ(h.tiempos, c.tiempos) << c.tipo;
    EXPECT_EQ(h.telefono, c.telefono) << c.tipo;
    // The line follows the phone and the TCP port follows the address, so the table has no columns
    // of their own for them.
    EXPECT_EQ(h.linea, c.telefono) << c.tipo;
    EXPECT_EQ(h.direccion, c.direccion) << c.tipo;
    EXPECT_EQ(h.puerto_tcp, c.direccion) << c.tipo;
    EXPECT_EQ(h.red, c.red) << c.tipo;
    EXPECT_EQ(h.t_negociacion, c.negociacion) << c.tipo;
  }
}

// Contents that pass the checks for the kinds used here, so a test can spoil one field and know
// what caused the refusal. Most numbers are text because they are checked as typed. The TLS fields
// are not set, and a TLS line is accepted that way.
CAMPOS_EDIT_SBS Campos(uint32_t tipo, bool defecto) {
  CAMPOS_EDIT_SBS c;
  c.texto_subestacion = "Nueva";
  c.tipo = tipo;
  c.telefono = "0123";
  c.puerto = "COM3";
  c.velocidad = 19200;
  c.defecto = defecto;
  c.t_primer_caracter = "100";
  c.t_mensaje = "200";
  c.t_entre_reintentos = "300";
  c.n_reintentos = "5";
  c.direccion_ip = 0xC0A80001;
  c.puerto_tcp = "2404";
  c.t_mensaje_red = "5000";
  c.t_negociacion = "1000";
  return c;
}

// 64 characters that are not all hexadecimal digits, and a path longer than
// a TLS path field holds.
const std::string kHuellaMalaTexto = std::string(63, 'a') + "g";
// Points into the string above, so it must stay below it: objects at this level are built in the
// order they are declared. The text has the right length, so only its last character is wrong.
const char* const kHuellaMala = kHuellaMalaTexto.c_str();
const std::string kRutaLargaTexto = "/" + std::string(TAM_RUTA_TLS, 'r');
const char* const kRutaLarga = kRutaLargaTexto.c_str();

TEST_F(DialogosSbs, OkStopsAtTheFirstBadFieldAndChangesNothing) {
  struct Caso {
    const char* nombre;
    uint32_t tipo;
    bool defecto;
    // A pointer to member lets each row name the field it spoils. It works for text fields only.
    std::string CAMPOS_EDIT_SBS::*campo;
    const char* valor;
    CAMPO_SBS fallo;
  };
  // Each row uses a kind that reads the spoiled field, and the serial timing rows turn the
  // defaults off because those edits are otherwise ignored. Blanks alone count as empty, and an
  // empty number is refused like one out of range.
  const Caso casos[] = {
      {"blank text", COM_RS232, true, &CAMPOS_EDIT_SBS::texto_subestacion, " \t ", CAMPO_SBS_TEXTO},
      {"blank phone", COM_MODEM, true, &CAMPOS_EDIT_SBS::telefono, "  ", CAMPO_SBS_TELEFONO},
      {"first char 0", COM_RS232, false, &CAMPOS_EDIT_SBS::t_primer_caracter, "0", CAMPO_SBS_T_PRIMER_CARACTER},
      {"message 30001", COM_MODEM, false, &CAMPOS_EDIT_SBS::t_mensaje, "30001", CAMPO_SBS_T_MENSAJE},
      {"retry time text", COM_RS232, false, &CAMPOS_EDIT_SBS::t_entre_reintentos, "12a", CAMPO_SBS_T_ENTRE_REINTENTOS},
      {"retries 11", COM_RS232, false, &CAMPOS_EDIT_SBS::n_reintentos, "11", CAMPO_SBS_N_REINTENTOS},
      {"tcp 65536", COM_LAN, false, &CAMPOS_EDIT_SBS::puerto_tcp, "65536", CAMPO_SBS_PUERTO_TCP},
      {"tcp empty", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::puerto_tcp, "", CAMPO_SBS_PUERTO_TCP},
      {"net message 999", COM_LAN, false, &CAMPOS_EDIT_SBS::t_mensaje_red, "999", CAMPO_SBS_T_MENSAJE_RED},
      {"negotiation 60001", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::t_negociacion, "60001", CAMPO_SBS_T_NEGOCIACION},
      {"fingerprint short", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::tls_huella, "3a:5f", CAMPO_SBS_TLS_HUELLA},
      {"fingerprint not hex", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::tls_huella, kHuellaMala, CAMPO_SBS_TLS_HUELLA},
      {"authority path long", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::tls_ca, kRutaLarga, CAMPO_SBS_TLS_CA},
      {"certificate path long", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::tls_certificado, kRutaLarga,
       CAMPO_SBS_TLS_CERTIFICADO},
      {"key path long", COM_LAN_TLS, false, &CAMPOS_EDIT_SBS::tls_clave, kRutaLarga, CAMPO_SBS_TLS_CLAVE},
  };
  for (const Caso& c : casos) {
    CAMPOS_EDIT_SBS campos = Campos(c.tipo, c.defecto);
    // Replaces just this field; the others stay acceptable, so the field reported must be this
    // one.
    campos.*c.campo = c.valor;
    INSTALACION_SBS s = Serie();
    const RESULTADO_EDIT_SBS r = CompruebaEditSbs(campos, &s);
    EXPECT_EQ(r.campo, c.fallo) << c.nombre;
    EXPECT_FALSE(r.mensaje.empty()) << c.nombre;
    // The edits hold another text, so finding the old one shows that nothing was stored before the
    // check failed.
    EXPECT_STREQ(s.texto_subestacion, "Arenales") << c.nombre;
  }
}

TEST_F(DialogosSbs, OkChecksOnlyTheFieldsTheKindUses) {
  struct Caso {
    uint32_t tipo;
    bool defecto;
    std::string CAMPOS_EDIT_SBS::*campo;
    const char* valor;
  };
  // Fields the kind does not use are not read, whatever they hold.
  const Caso casos[] = {
      {COM_RS232, true, &CAMPOS_EDIT_SBS::t_primer_caracter, "x"},
      {COM_RS232, false, &CAMPOS_EDIT_SBS::telefono, ""},
      {COM_RS232, false, &CAMPOS_EDIT_SBS::puerto_tcp, "99999"},
      {COM_LAN, false, &CAMPOS_EDIT_SBS::n_reintentos, "0"},
      {COM_LAN, false, &CAMPOS_EDIT_SBS::telefono, ""},
      {COM_LAN, false, &CAMPOS_EDIT_SBS::tls_huella, "no"},
      {COM_RS232, true, &CAMPOS_EDIT_SBS::tls_ca, kRutaLarga},
  };
  for (const Caso& c : casos) {
    CAMPOS_EDIT_SBS campos = Campos(c.tipo, c.defecto);
    campos.*c.campo = c.valor;
    INSTALACION_SBS s = Serie();
    // Acceptance is reported as CAMPO_SBS_NINGUNO, the same member that names the bad field on a
    // refusal.
    EXPECT_EQ(CompruebaEditSbs(campos, &s).campo, CAMPO_SBS_NINGUNO) << c.tipo << " " << c.valor;
  }
}

// An accepted OK writes only the fields of the chosen kind over the record it receives. The others
// keep what they held, so switching the kind does not lose the settings of the previous one.
TEST_F(DialogosSbs, OkStoresTheKindsFields) {
  INSTALACION_SBS s = Serie();
  ASSERT_EQ(CompruebaEditSbs(Campos(COM_RS232, false), &s).campo, CAMPO_SBS_NINGUNO);
  EXPECT_STREQ(s.texto_subestacion, "Nueva");
  EXPECT_STREQ(s.datos_com.nombre_puerto, "COM3");
  EXPECT_EQ(s.datos_com.velocidad, 19200u);
  EXPECT_EQ(s.datos_com.timers_defecto, 0);
  EXPECT_EQ(s.datos_com.t_primer_caracter, 100u);
  EXPECT_EQ(s.datos_com.n_reintentos, 5);
  EXPECT_STREQ(s.datos_com.telefono, "555");  // a local line leaves the modem's

  // Back to the starting record; otherwise the port would still be the COM3 stored above and the
  // last check of this part would fail.
  s = Serie();
  ASSERT_EQ(CompruebaEditSbs(Campos(COM_LAN_TLS, true), &s).campo, CAMPO_SBS_NINGUNO);
  EXPECT_EQ(s.datos_com.direccion_ip, 0xC0A80001u);
  EXPECT_EQ(s.datos_com.puerto_tcp, 2404);
  EXPECT_EQ(s.datos_com.t_negociacion, 1000u);
  EXPECT_STREQ(s.datos_com.nombre_puerto, "COM7");  // and a network line the port's

  // A TLS line takes its side file's fields: blanks around them dropped, the
  // fingerprint in its stored form, an empty field left empty.
  s = Serie();
  CAMPOS_EDIT_SBS tls = Campos(COM_LAN_TLS, true);
  tls.tls_ca = "  /etc/ca.pem ";
  // One blank and 95 colons, of which the next line overwrites the pairs at positions 1, 4 and so
  // on up to 94. That leaves 32 pairs "AB" with single colons between them.
  tls.tls_huella = " " + std::string(32 * 3 - 1, ':');
  for (std::size_t i = 0; i < 32; ++i) tls.tls_huella.replace(1 + 3 * i, 2, "AB");
  tls.tls_certificado = "";
  tls.tls_clave = "cliente.key";
  ASSERT_EQ(CompruebaEditSbs(tls, &s).campo, CAMPO_SBS_NINGUNO);
  EXPECT_STREQ(s.datos_com.tls_fichero_ca, "/etc/ca.pem");
  // The stored form is 64 lower-case digits without colons, built here from 32 pairs.
  std::string ab;
  for (int i = 0; i < 32; ++i) ab += "ab";
  EXPECT_EQ(std::string(s.datos_com.tls_huella_sha256), ab);
  EXPECT_STREQ(s.datos_com.tls_certificado, "");
  EXPECT_STREQ(s.datos_com.tls_clave_privada, "cliente.key");
}

TEST_F(DialogosSbs, DefaultTimingWritesNoTimingLinesWhateverTheEditsHeld) {
  INSTALACION_SBS s = Serie();
  CAMPOS_EDIT_SBS campos = Campos(COM_RS232, true);
  // Differs both from the record's 11 and from the 100 of Campos, so finding it in the file could
  // only mean that the ignored edit got through.
  campos.t_primer_caracter = "4321";
  ASSERT_EQ(CompruebaEditSbs(campos, &s).campo, CAMPO_SBS_NINGUNO);
  const std::string path = (dir() / "defecto.sbs").string();
  ASSERT_TRUE(EscribeFicheroSbs(&s, path));
  const std::string texto = prueba::LeeFichero(path);
  // With default timing the file carries this remark in place of the timing lines, whose label
  // must be missing too.
  EXPECT_NE(texto.find("# Default speed parameters"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("4321"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("# t. primer caracter"), std::string::npos) << texto;
}

// Only the last extension of the file name changes: "sub.x.y" becomes "sub.x.sbs", and a dot in a
// directory, as in "/a.d/sub", does not count. Without an extension one is added, and upper case
// becomes lower.
TEST(PathSbs, ExtensionBecomesSbs) {
  const std::pair<const char*, const char*> casos[] = {
      {"/a/b/sub.txt", "/a/b/sub.sbs"}, {"/a/b/sub", "/a/b/sub.sbs"},   {"/a/b/sub.SBS", "/a/b/sub.sbs"},
      {"/a.d/sub", "/a.d/sub.sbs"},     {"/a/sub.x.y", "/a/sub.x.sbs"},
  };
  for (const auto& [entrada, salida] : casos) EXPECT_EQ(PathSbsDeNombre(entrada), salida) << entrada;
}

TEST(VistaPreviaSbs, CommasAndWindowsLineEnds) {
  // Covers the three line ends, LF, CRLF and CR, each giving one CRLF. The pair must be taken as a
  // unit, or "c\r\nd" would gain an empty line. The at sign is shown as a comma.
  EXPECT_EQ(VistaPreviaSbs("a@b\nc\r\nd\re"), "a,b\r\nc\r\nd\r\ne");
  EXPECT_EQ(VistaPreviaSbs(""), "");
}

}  // namespace
