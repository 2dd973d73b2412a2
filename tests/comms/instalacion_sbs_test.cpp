// Installation files: what each version reads as, what the writer puts in
// the file and reads back, the message of each broken file, cut and huge
// files, and a line of ten tries against a silent relay.

#include "comms/instalacion_sbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/tapi_funs.h"
#include "core/Parser.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

// Reading an 'A' or 'B' file rewrites it on disk, so those samples are read through Copia and
// never here in place.
const fs::path kInstalaciones = fs::path(SETARA_DIR_DATOS) / "instalaciones";

// Each test reads into the one sbs_ through Lee, or into a record of its own where two readings
// must not mix. Files are made in the test folder, and the message boxes raised are gathered by
// Cajas, which the assertions also print to show why a reading failed.
class InstalacionSbs : public prueba::PruebaConEntorno {
 protected:
  // The text as a file of the test folder, written as a Windows tool does.
  std::string Fichero(const std::string& texto, const char* nombre = "prueba.sbs") {
    const fs::path p = dir() / nombre;
    prueba::EscribeWindows(p, texto);
    return p.string();
  }
  std::string Copia(const fs::path& origen) {
    const fs::path p = dir() / origen.filename();
    fs::copy_file(origen, p, fs::copy_options::overwrite_existing);
    return p.string();
  }
  bool Lee(const std::string& path) { return LeeFicheroSbs(&sbs_, path); }
  // Each box is closed with a line break. A search for "BITS DE DATOS\n" therefore finds the
  // message that ends there and not "BITS DE DATOS 2".
  std::string Cajas() {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  INSTALACION_SBS sbs_;
};

// What a record holds when its file says nothing usable about the line. The times are those
// CalculaTiemposDefecto gives for a local line at 38400 baud: 1200 for the first character and 80
// for the message.
void EsperaLocalPorDefecto(const DatosCom& d) {
  EXPECT_EQ(d.tipo_de_Comunicacion, COM_RS232);
  EXPECT_STREQ(d.nombre_puerto, "COM1");
  EXPECT_EQ(d.velocidad, 38400u);
  EXPECT_EQ(d.bits_datos, 8u);
  EXPECT_EQ(d.bits_stop, 0u);
  EXPECT_EQ(d.paridad, 2u);
  EXPECT_EQ(d.timers_defecto, 1);
  EXPECT_EQ(d.t_primer_caracter, 1200u);
  EXPECT_EQ(d.t_mensaje, 80u);
  EXPECT_EQ(d.t_entre_reintentos, 1000u);
  EXPECT_EQ(d.n_reintentos, 3);
}

TEST(TiemposDefecto, FromSpeedAndKind) {
  struct Caso {
    uint32_t velocidad, tipo, primero, mensaje;
  };
  // The message time is inversely proportional to the speed. A local line gives 3072000 / baud:
  // 320 at 9600, 80 at 38400, 12 at 256000. A modem line takes three times that: 960 at 9600 and
  // 7680 at 1200. The first character time depends on the kind alone.
  const Caso casos[] = {
      {9600, COM_RS232, 1200, 320}, {9600, COM_MODEM, 10000, 960}, {38400, COM_RS232, 1200, 80},
      {1200, COM_MODEM, 10000, 7680}, {256000, COM_RS232, 1200, 12},
  };
  for (const Caso& c : casos) {
    uint32_t p = 0, m = 0, r = 0;
    int32_t n = 0;
    CalculaTiemposDefecto(c.velocidad, c.tipo, &p, &m, &r, &n);
    EXPECT_EQ(p, c.primero) << c.velocidad << " " << c.tipo;
    EXPECT_EQ(m, c.mensaje) << c.velocidad << " " << c.tipo;
    EXPECT_EQ(r, 1000u);
    EXPECT_EQ(n, 3);
  }
}

TEST(DireccionSbs, OctetsAreKeptReversed) {
  // The lowest octet is written first: 0x0A is 10, then 0x01 is 1, 0xA8 is 168 and 0xC0 is 192.
  // Code that takes the number as an ordinary address gets it back to front.
  EXPECT_EQ(TextoDireccionSbs(0xC0A8010A), "10.1.168.192");
  uint32_t d = 0;
  ASSERT_TRUE(DireccionDeTextoSbs("10.1.168.192", &d));
  EXPECT_EQ(d, 0xC0A8010Au);
  // Exactly four decimal parts up to 255 are taken. The list covers nothing at all, too few and
  // too many parts, a value over 255, an empty part, a trailing blank and letters.
  for (const char* malo : {"", "1.2.3", "1.2.3.256", "1.2.3.4.5", "1..2.3", "1.2.3.4 ", "a.b.c.d", "1234.1.1.1"}) {
    EXPECT_FALSE(DireccionDeTextoSbs(malo, &d)) << malo;
  }
}

TEST_F(InstalacionSbs, ProtocolZeroAloneReadsAsLocal) {
  ASSERT_TRUE(Lee(Fichero("C\t# # File Version\nSin protocolo\t# # Subestation Text\n0\t# Protocol\n")));
  EXPECT_EQ(sbs_.protocolo, 0);
  EXPECT_STREQ(sbs_.texto_subestacion, "Sin protocolo");
  EsperaLocalPorDefecto(sbs_.datos_com);
  uint32_t id = 0;
  char nombre[64] = {};
  // The expected telephone and line id depend on whether the machine running the test has a modem
  // line, so they are asked for here and not fixed. With no line, id is expected to stay at its
  // initial 0.
  const bool hay = PrimeraLineaModem(&id, nombre, sizeof nombre);
  EXPECT_STREQ(sbs_.datos_com.telefono, hay ? "0123456789" : "****");
  EXPECT_EQ(sbs_.datos_com.id_linea_tapi, id);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(InstalacionSbs, OldVersionsAreRewrittenKeepingOnlyTheirText) {
  struct Caso {
    const char* fichero;
    const char* texto;
  };
  for (const Caso& c : {Caso{"version_a.sbs", "Subestación antigua, versión A"},
                        Caso{"version_b.sbs", "Subestación antigua, versión B"}}) {
    const std::string path = Copia(kInstalaciones / c.fichero);
    for (int vez = 0; vez < 2; ++vez) {  // the rewritten file reads the same
      // A fresh record for each pass: values left by the first reading can't hide something the
      // rewritten file lacks.
      INSTALACION_SBS leida;
      ASSERT_TRUE(LeeFicheroSbs(&leida, path)) << c.fichero << Cajas();
      EXPECT_EQ(leida.version, 'C');
      EXPECT_STREQ(leida.texto_subestacion, c.texto);
      EXPECT_EQ(leida.protocolo, PROTOCOLO_PROCOME30);
      EsperaLocalPorDefecto(leida.datos_com);  // the 'B' file's COM2, 9600 and 5 tries are gone
      EXPECT_EQ(prueba::LeeFichero(path).substr(0, 2), "C\t");
    }
    EXPECT_EQ(fs::directory_iterator(dir())->path().filename(), c.fichero);  // no temporary file left
    // The folder must be empty again before the next case, whose check looks at the first entry
    // found there.
    fs::remove(path);
  }
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(InstalacionSbs, BrokenOldFileIsLeftAsItWas) {
  // 56000 baud is valid in a 'C' file only.
  std::string texto = prueba::LeeFichero(kInstalaciones / "version_b.sbs");
  // The tab in the search ties the match to the end of a field, while only the four digits are
  // replaced, so the comment behind the value stays in place.
  texto.replace(texto.find("9600\t"), 4, "56000");
  const fs::path path = dir() / "rota_b.sbs";
  prueba::EscribeFichero(path, texto);
  EXPECT_FALSE(Lee(path.string()));
  EXPECT_NE(Cajas().find("VELOCIDAD"), std::string::npos) << Cajas();
  // The rewrite must wait until the whole file has been read well. Done earlier, it would replace
  // the user's settings with defaults on a file that was then refused.
  EXPECT_EQ(prueba::LeeFichero(path), texto);
}

TEST_F(InstalacionSbs, NetworkKindWithoutMessageOrNegotiationTime) {
  // The message time shares the line of the port, behind a comma. "24000" alone gives 5000, and
  // "24000 , 7000 # puerto" gives 7000, blanks and comment being ignored. The negotiation time has
  // a line of its own and falls back to 1000.
  ASSERT_TRUE(Lee(Fichero("C\nRed\n1\n2\n1\n0\n10.1.168.192\n24000\n")));
  const DatosCom& d = sbs_.datos_com;
  EXPECT_EQ(d.tipo_de_Comunicacion, COM_LAN);
  EXPECT_EQ(d.tipo_red, LAN_TRANSPARENTE);
  EXPECT_EQ(d.direccion_ip, 0xC0A8010Au);
  EXPECT_EQ(d.puerto_tcp, 24000);
  EXPECT_EQ(d.t_mensaje_red, 5000);
  EXPECT_EQ(d.t_negociacion, 1000u);
  // An empty negotiation line (its value gone, the comment left) is the same.
  ASSERT_TRUE(Lee(Fichero("C\nRed\n1\n3\n1\n0\n10.1.168.192\n24000 , 7000 # puerto\n\t# time negotiation\n")));
  EXPECT_EQ(sbs_.datos_com.t_mensaje_red, 7000);
  EXPECT_EQ(sbs_.datos_com.t_negociacion, 1000u);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

// A record with every kind of line filled in, so that one function serves all the kinds. Speed,
// data bits, stop bits, parity, tries and times all differ from the defaults: a field lost in
// writing or reading comes back as its default and is noticed. The texts carry commas, which the
// file can't hold as they are.
INSTALACION_SBS Registro(uint32_t tipo) {
  INSTALACION_SBS r;
  PonValoresPorDefectoSbs(&r);
  std::strcpy(r.texto_subestacion, "Norte, 220 kV");
  DatosCom& d = r.datos_com;
  d.tipo_de_Comunicacion = tipo;
  std::strcpy(d.nombre_puerto, "COM7");
  d.velocidad = 9600;
  d.bits_datos = 4;
  d.bits_stop = 2;
  d.paridad = 1;
  d.timers_defecto = 0;
  d.t_primer_caracter = 250;
  d.t_mensaje = 40;
  d.t_entre_reintentos = 700;
  d.n_reintentos = 10;
  d.id_linea_tapi = 0x7FFFFFFF;
  std::strcpy(d.texto_linea, "Módem, USB");
  std::strcpy(d.telefono, "*31#912 345-678");
  d.tipo_red = LAN_TELNET;
  d.direccion_ip = 0xC0A8010A;
  d.puerto_tcp = 65535;
  d.t_mensaje_red = 60000;
  d.t_negociacion = 2500;
  return r;
}

TEST_F(InstalacionSbs, EveryKindIsWrittenAndReadBack) {
  for (uint32_t tipo : {COM_RS232, COM_MODEM, COM_LAN, COM_LAN_TLS}) {
    // Built again for each kind, because writing changes the commas of the record it is given.
    INSTALACION_SBS r = Registro(tipo);
    const std::string path = (dir() / "escrita.sbs").string();
    ASSERT_TRUE(EscribeFicheroSbs(&r, path));
    // A comma separates values within a line, so the writer stores '@' in its place and the reader
    // turns it back into a comma. A caller that goes on showing the record after writing it sees
    // the '@'.
    EXPECT_STREQ(r.texto_subestacion, "Norte@ 220 kV");  // the record is changed too
    const std::string bytes = prueba::LeeFichero(path);
    EXPECT_NE(bytes.find("Norte@ 220 kV\t# "), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    INSTALACION_SBS l;
    ASSERT_TRUE(LeeFicheroSbs(&l, path)) << tipo << Cajas() << bytes;
    EXPECT_STREQ(l.texto_subestacion, "Norte, 220 kV");
    EXPECT_EQ(l.datos_com.tipo_de_Comunicacion, tipo);
    const DatosCom& d = l.datos_com;
    if (tipo == COM_LAN || tipo == COM_LAN_TLS) {
      EXPECT_NE(bytes.find("10.1.168.192\t# IPv4"), std::string::npos) << bytes;
      EXPECT_EQ(d.tipo_red, LAN_TELNET);
      EXPECT_EQ(d.direccion_ip, 0xC0A8010Au);
      EXPECT_EQ(d.puerto_tcp, 65535);
      EXPECT_EQ(d.t_mensaje_red, 60000);
      EXPECT_EQ(d.t_negociacion, 2500u);
      // The serial values have no place in a network file, so the checks below would compare
      // defaults.
      continue;
    }
    EXPECT_STREQ(d.nombre_puerto, "COM7");
    EXPECT_EQ(d.velocidad, tipo == COM_MODEM ? 1200u : 9600u);  // a modem line always reads as 1200
    EXPECT_EQ(d.bits_datos, 4u);
    EXPECT_EQ(d.bits_stop, 2u);
    EXPECT_EQ(d.paridad, 1u);
    EXPECT_EQ(d.timers_defecto, 0);
    EXPECT_EQ(d.t_primer_caracter, 250u);
    EXPECT_EQ(d.t_mensaje, 40u);
    EXPECT_EQ(d.t_entre_reintentos, 700u);
    EXPECT_EQ(d.n_reintentos, 10);
    if (tipo == COM_MODEM) {
      EXPECT_EQ(d.id_linea_tapi, 0x7FFFFFFFu);
      EXPECT_STREQ(d.texto_linea, "Módem, USB");
      EXPECT_STREQ(d.telefono, "*31#912 345-678");  // a dialled '#' is kept
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(InstalacionSbs, DefaultTimingIsNotWrittenAndComesFromTheSpeed) {
  INSTALACION_SBS r = Registro(COM_MODEM);
  r.datos_com.timers_defecto = 1;
  const std::string path = (dir() / "modem.sbs").string();
  ASSERT_TRUE(EscribeFicheroSbs(&r, path));
  EXPECT_EQ(prueba::LeeFichero(path).find("# t. primer caracter"), std::string::npos);
  ASSERT_TRUE(Lee(path));
  // Timing from the 9600 baud in the file; the line then reads as 1200.
  EXPECT_EQ(sbs_.datos_com.t_primer_caracter, 10000u);
  // 9216000 / 9600 = 960. Had the times been worked out after the speed was forced to 1200, this
  // would be 7680, so the order of those two steps in the reader matters.
  EXPECT_EQ(sbs_.datos_com.t_mensaje, 960u);
  EXPECT_EQ(sbs_.datos_com.velocidad, 1200u);
}

TEST_F(InstalacionSbs, TextWithHashAndAccentsSurvives) {
  INSTALACION_SBS r = Registro(COM_RS232);
  std::strcpy(r.texto_subestacion, "  Subestación #3, Señal  ");
  const std::string path = (dir() / "texto.sbs").string();
  ASSERT_TRUE(EscribeFicheroSbs(&r, path));
  // Windows-1252 on disk.
  EXPECT_NE(prueba::LeeFichero(path).find("Subestaci\xF3n #3@ Se\xF1"
                                          "al"),
            std::string::npos);
  ASSERT_TRUE(Lee(path));
  // Blanks around the text are lost on the way through the file. The '#' and the comma inside it
  // come back.
  EXPECT_STREQ(sbs_.texto_subestacion, "Subestación #3, Señal");
}

TEST_F(InstalacionSbs, UnknownKindReplacesNothing) {
  const std::string path = Fichero("C\nVieja\n0\n");
  const std::string antes = prueba::LeeFichero(path);
  INSTALACION_SBS r = Registro(COM_RS232);
  // The four kinds written above are the ones accepted; 4 is none of them.
  r.datos_com.tipo_de_Comunicacion = 4;
  EXPECT_FALSE(EscribeFicheroSbs(&r, path));
  // The old file has to survive a refused record, so nothing may replace it before the kind is
  // known to be writable.
  EXPECT_EQ(prueba::LeeFichero(path), antes);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(Cajas().find("tipo_de_Comunicacion"), std::string::npos) << Cajas();
}

TEST_F(InstalacionSbs, UnwritableFolderIsToldAndFails) {
  INSTALACION_SBS r = Registro(COM_RS232);
  EXPECT_FALSE(EscribeFicheroSbs(&r, (dir() / "no existe" / "x.sbs").string()));
  EXPECT_FALSE(TextosCajas().empty());
}

// These files fail without a box, so a caller that wants to tell the user has only the false
// result to go by. Files that fail further in, such as those of the next test, do raise a message.
TEST_F(InstalacionSbs, MissingOrEmptyFileFailsSilently) {
  EXPECT_FALSE(Lee((dir() / "no_existe.sbs").string()));
  EXPECT_FALSE(Lee(Fichero("")));
  EXPECT_FALSE(Lee(Fichero("# solo comentarios\n\n")));
  EXPECT_FALSE(Lee(Fichero("CC\nTexto\n0\n")));  // not one character
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

TEST_F(InstalacionSbs, EachBrokenFileGetsItsOwnMessage) {
  struct Caso {
    const char* fichero;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"01_version.sbs", "No hay versión o es incorrecta:"},
      {"02_protocolo.sbs", "Protocolo no válido"},
      {"03_tipo.sbs", "TIPO DE COMUNICACION"},
      {"04_no_acaba_linea.sbs", "No acaba línea?\?!!"},
      {"05_tipo_red.sbs", "tipo_red"},
      {"06_ipv4_ipv6.sbs", "ipv4/ipv6"},
      {"07_direccion_no_valida.sbs", "1.0.0.300 no es una dirección IP válida"},
      {"08_ip_dir.sbs", "IP dir"},
      {"09_puerto_tcpip.sbs", "Puerto TCPIP"},
      {"10_mal_terminado.sbs", "Mal terminado?\?"},
      {"11_puerto.sbs", "PUERTO"},
      {"12_velocidad.sbs", "VELOCIDAD"},
      {"13_bits_datos.sbs", "BITS DE DATOS\n"},
      {"14_bits_datos_2.sbs", "BITS DE DATOS 2"},
      {"15_bits_stop.sbs", "BITS DE STOP\n"},
      {"16_bits_stop_2.sbs", "BITS DE STOP 2"},
      {"17_paridad.sbs", "PARIDAD"},
      {"18_parametros_defecto.sbs", "Parámetros defecto"},
      {"19_t_primer_caracter.sbs", "t primer caracter"},
      {"20_t_mensaje.sbs", "t mensaje"},
      {"21_t_reintentos.sbs", "t reintentos"},
      {"22_n_reintentos.sbs", "n reintentos"},
  };
  std::size_t rotos = 0;
  for (const auto& e : fs::directory_iterator(kInstalaciones / "rotos")) {
    (void)e;
    ++rotos;
  }
  EXPECT_EQ(rotos, std::size(casos));  // one file per message, none untested
  for (const Caso& c : casos) {
    // Without this, a message left by an earlier file could satisfy the search for this one.
    host().Clear();
    EXPECT_FALSE(Lee((kInstalaciones / "rotos" / c.fichero).string())) << c.fichero;
    EXPECT_NE(Cajas().find(c.mensaje), std::string::npos) << c.fichero << ":\n" << Cajas();
  }
}

TEST_F(InstalacionSbs, SampleInstallationsRead) {
  struct Caso {
    fs::path fichero;
    uint32_t tipo;
  };
  const Caso casos[] = {
      {kInstalaciones / "serie_rele.sbs", COM_RS232},
      {kInstalaciones / "modem_rele.sbs", COM_MODEM},
      {kInstalaciones / "lan_rele.sbs", COM_LAN},
      {kInstalaciones / "lan_transparente_rele.sbs", COM_LAN},
      {kInstalaciones / "lan_tls_rele.sbs", COM_LAN_TLS},
      {fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/usrdocs/substations/SubExample.sbs", COM_RS232},
  };
  for (const Caso& c : casos) {
    const std::string antes = prueba::LeeFichero(c.fichero);
    ASSERT_TRUE(Lee(c.fichero.string())) << c.fichero << Cajas();
    EXPECT_EQ(prueba::LeeFichero(c.fichero), antes);  // a 'C' file is only read
    EXPECT_EQ(sbs_.datos_com.tipo_de_Comunicacion, c.tipo) << c.fichero;
    if (c.tipo == COM_MODEM) {
      // The id has to agree with the one the line's name has on the machine where the file is
      // read.
      EXPECT_EQ(sbs_.datos_com.id_linea_tapi, IdLineaModem(sbs_.datos_com.texto_linea));
    }
    if (EsCanalRed(&sbs_.datos_com)) {
      EXPECT_EQ(sbs_.datos_com.direccion_ip, 0x7F000001u);
    }
  }
}

// Every cut of every sample file, read by both version readers from memory,
// and files far larger than any field: refused or read, never overrun.
TEST_F(InstalacionSbs, CutAndHugeFilesStayInBounds) {
  std::vector<std::string> muestras;
  for (const auto& e : fs::recursive_directory_iterator(kInstalaciones)) {
    if (e.is_regular_file()) muestras.push_back(prueba::LeeFichero(e.path()));
  }
  // Guards against a missing or nearly empty data folder, with which the loop below would pass
  // having tried little or nothing.
  ASSERT_GT(muestras.size(), 20u);
  for (const std::string& m : muestras) {
    // The bound is inclusive: n = 0 gives an empty file and n = m.size() the whole one.
    for (std::size_t n = 0; n <= m.size(); ++n) {
      // Both readers get every sample whatever its version letter, so each also meets fields laid
      // out for the other.
      for (auto lector : {LeeDatosSbsVersionC, LeeDatosSbsVersionB}) {
        CFlujoTexto f;
        f.AbreBytes(std::string_view(m).substr(0, n), "cortado.sbs");
        INSTALACION_SBS r;
        // The result is ignored on purpose: a cut may fall where the rest is still a valid file.
        // What matters is that the reader comes back without leaving its buffers.
        lector(f, &r, "cortado.sbs");
      }
    }
    host().Clear();
  }
  const std::string largo(100000, 'x');
  // The oversized value moves from field to field: station text, port name, modem line and
  // telephone, network address, negotiation time, and the text of an 'A' file. The run of nines is
  // also far beyond what any integer type holds.
  const std::string huge[] = {
      "C\n" + largo + "\n0\n",
      "C\nT\n1\n0\n" + largo + "\n9600\n8\n0\n2\n1\n",
      "C\nT\n1\n1, 0x10, " + largo + ", " + largo + "\nCOM1\n9600\n8\n0\n2\n1\n",
      "C\nT\n1\n2\n0\n0\n" + largo + "\n1\n",
      "C\nT\n1\n2\n0\n0\n1.0.0.127\n1, 1000\n" + std::string(100000, '9') + "\n",
      "A\n" + largo + "\n",
  };
  for (const std::string& h : huge) {
    INSTALACION_SBS r;
    const bool leido = LeeFicheroSbs(&r, Fichero(h));
    EXPECT_LE(std::strlen(r.texto_subestacion), 255u);
    if (leido) {
      EXPECT_LT(std::strlen(r.datos_com.texto_linea), sizeof r.datos_com.texto_linea);
    }
  }
}

TEST_F(InstalacionSbs, AbsentModemLineBecomesLocal) {
  prueba::ConfiguracionPrueba cfg;
  prueba::DeclaraPuertosModem(cfg.cfg(), "COM26");
  platform::RegisterSerialPort("COM26", "/dev/null");
  INSTALACION_SBS r = Registro(COM_MODEM);
  // Asked for while COM26 is registered, since the id belongs to a line that is present.
  r.datos_com.id_linea_tapi = IdLineaModem("COM26");
  EXPECT_FALSE(CompruebaLineaModem(&r));
  EXPECT_EQ(r.datos_com.tipo_de_Comunicacion, COM_MODEM);
  platform::UnregisterSerialPort("COM26");
  std::strcpy(r.datos_com.texto_linea, "COM26");
  // True means the record was changed, which the caller can't otherwise tell without comparing it.
  // The same record gave false while the port was registered, so it is the presence of the line
  // that decides.
  EXPECT_TRUE(CompruebaLineaModem(&r));
  EXPECT_EQ(r.datos_com.tipo_de_Comunicacion, COM_RS232);
  EXPECT_EQ(r.datos_com.id_linea_tapi, 0u);
  EXPECT_NE(Cajas().find("La línea\n\"COM26\"\nno está presente.\nComunicación local."), std::string::npos)
      << Cajas();
  // A local or network installation is never touched.
  EXPECT_FALSE(CompruebaLineaModem(&r));
  r = Registro(COM_LAN);
  EXPECT_FALSE(CompruebaLineaModem(&r));
}

// A serial installation allows ten tries: against a relay that never answers
// the link makes all ten, with no assertion report.
TEST_F(InstalacionSbs, TenRetriesOfAnInstallationAreAllMade) {
  std::string texto = prueba::LeeFichero(kInstalaciones / "serie_rele.sbs");
  // The line break in front ties the match to a line holding just "3", so a 3 at the end of
  // another number is not taken.
  const std::string tres = "\r\n3\t# n";
  ASSERT_NE(texto.find(tres), std::string::npos);
  texto.replace(texto.find(tres), tres.size(), "\r\n10\t# n");
  // A shorter wait for the first character keeps ten unanswered tries brief: 10 x 120 = 1200 in
  // all, against 3000 with the sample's value.
  texto.replace(texto.find("300\t# t. primer"), 3, "120");
  const fs::path path = dir() / "diez.sbs";
  prueba::EscribeFichero(path, texto);
  ASSERT_TRUE(Lee(path.string())) << Cajas();
  ASSERT_EQ(sbs_.datos_com.n_reintentos, 10);

  prueba::ReleProceso rele(prueba::ReleProceso::Linea::Pty);
  ASSERT_TRUE(rele.Listo());
  // Ties the port name read from the file to the relay's pseudo-terminal. It has to be done before
  // AbreCanalCOM, which opens the port by that name.
  platform::RegisterSerialPort(sbs_.datos_com.nombre_puerto, rele.pty());
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  ReiniciaEstadoEnlace();
  ASSERT_TRUE(AbreCanalCOM(&sbs_.datos_com, false));
  ASSERT_TRUE(rele.Orden("silencio 100"));
  EXPECT_FALSE(procome_30s_reset_remote_link(&sbs_.datos_com, 1));
  EXPECT_EQ(ErrorEnlace(), ERRTOUT);
  // The same question ten times, with no change between tries: start 10, control 40, address 01,
  // their sum 41, end 16.
  EXPECT_EQ(rele.Registro(), std::vector<std::string>(10, "10 40 01 41 16"));
  // Ten tries have nine gaps. There is no pause after the last one, which would only delay the
  // report of the failure.
  EXPECT_EQ(reloj.Pausas(), std::vector<uint32_t>(9, 1000));
  CierraCanalDeComunicaciones(&sbs_.datos_com);
  platform::UnregisterSerialPort(sbs_.datos_com.nombre_puerto);
  // The link layer holds a pointer to reloj, a local of this test, so it must be let go before the
  // test returns. The fixture has no teardown of its own that would do it.
  FijaRelojComms(nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

}  // namespace

}  // namespace SETARA_ID_UNICO
