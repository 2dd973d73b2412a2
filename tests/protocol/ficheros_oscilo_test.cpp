// The files of an oscillography record: naming and writing a collected
// record, reading the head of a ".cfg" and its date lines, copying a record.

#include "protocol/ficheros_oscilo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "protocol/sucesos_p30.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

bool Contiene(const std::vector<std::string>& textos, const std::string& parte) {
  for (const auto& t : textos) {
    if (t.find(parte) != std::string::npos) return true;
  }
  return false;
}

std::vector<uint8_t> Octetos(const std::string& s) { return {s.begin(), s.end()}; }

INFO_OSC RegistroEnEquipo(int16_t numero) {
  INFO_OSC osc{};
  osc.numero = numero;
  osc.estado = OSC_EN_EQUIPO;
  std::snprintf(osc.path, sizeof osc.path, "%s", kPathOsciloEnEquipo);
  osc.fecha_disparo = FECHA_HORA_REG{2024, 3, 15, 10, 20, 30, {}, 123, 0};
  return osc;
}

// A ".cfg" as the devices write it: the station line, counts, channel lines,
// frequency, rates, two dates and the file type, CR LF.
std::string Cfg(const std::string& linea1, const std::string& analogico = "1,IA,,,A,1.0,0.0,0,-32767,32767",
                const std::string& fechas = "15/03/2024,10:20:30.000000\r\n15/03/2024,10:20:30.123456\r\n",
                const std::string& tipo = "BINARY") {
  return linea1 + "\r\n3,2A,1D\r\n" + analogico + "\r\n2,IB,,,A,1.0,0.0,0,-32767,32767\r\n1,Disparo,0\r\n50\r\n1\r\n1000,600\r\n" +
         fechas + tipo + "\r\n";
}

class ComtradeRegistro : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    configuracion_.emplace();
    carpeta_ = configuracion_->cfg().GetPathOscilos();
  }
  void TearDown() override {
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }

  std::string Escribe(const std::string& nombre, const std::string& contenido) {
    const fs::path p = dir() / nombre;
    prueba::EscribeFichero(p, contenido);
    return p.string();
  }

  std::optional<prueba::ConfiguracionPrueba> configuracion_;
  std::string carpeta_;
};

// ---- date lines ----

struct CasoFecha {
  const char* linea;
  bool antiguo;
  bool leida;
  int anio, mes, dia, hora, minuto, segundo, ms;
  bool mala;
};

TEST_F(ComtradeRegistro, DateLinesReadByLayoutYearAndFraction) {
  const CasoFecha casos[] = {
      {"1/2/3,10:20:30.5", true, true, 2003, 1, 2, 10, 20, 30, 5, false},
      {"1/2/3,10:20:30.5", false, true, 2003, 2, 1, 10, 20, 30, 5, false},
      {"1/2/50,00:00:00.0", false, true, 1950, 2, 1, 0, 0, 0, 0, false},
      {"1/2/49,00:00:00.0", false, true, 2049, 2, 1, 0, 0, 0, 0, false},
      {"1/2/2003,23:59:59.123456", true, true, 2003, 2, 1, 23, 59, 59, 123, false},
      {"1/2/1899,00:00:00.0", false, false, 0, 0, 0, 0, 0, 0, 0, false},
      {"31/02/2003,10:20:30.000", false, true, 2003, 2, 31, 10, 20, 30, 0, true},
      // A day that does not fit the record's octet is bad, not wrapped round.
      {"257/1/2003,10:20:30.000", false, true, 2003, 1, 1, 10, 20, 30, 0, true},
      {"1/2/2003 10:20:30.000", false, false, 0, 0, 0, 0, 0, 0, 0, false},
      {"1/2/2003,10:20:30", false, false, 0, 0, 0, 0, 0, 0, 0, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linea);
    const std::string path = Escribe("fecha.txt", std::string(c.linea) + "\r\n");
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    FECHA_HORA_REG fecha{};
    const bool leida = LeeFechaCfgComtrade(f, &fecha, c.antiguo);
    std::fclose(f);
    ASSERT_EQ(leida, c.leida);
    if (!leida) continue;
    EXPECT_EQ(fecha.anio, c.anio);
    EXPECT_EQ(fecha.mes, c.mes);
    EXPECT_EQ(fecha.dia, c.dia);
    EXPECT_EQ(fecha.hora, c.hora);
    EXPECT_EQ(fecha.minuto, c.minuto);
    EXPECT_EQ(fecha.segundo, c.segundo);
    EXPECT_EQ(fecha.milisegundos, c.ms);
    EXPECT_EQ(FormatoMalo(fecha), c.mala);
  }
}

// ---- the head of a .cfg ----

TEST_F(ComtradeRegistro, NewLayoutFileFillsTheRecord) {
  // Lower-case file type, LF ends, one channel line far longer than any
  // buffer, no sampling rates (one line skipped all the same), 60 Hz.
  std::string cfg = "Subestacion,Rele1,1999\n2,1A,1D\n1,IA,,,A," + std::string(5000, 'x') +
                    "\n1,Disparo,0\n60\n0\n1200,2400\n01/02/03,04:05:06.789\n01/02/03,04:05:07.000000\nbinary\n1.0\n";
  const std::string path = Escribe("registro.cfg", cfg);
  INFO_OSC osc{};
  ASSERT_TRUE(LeeCfgComtrade(&osc, path.c_str()));
  EXPECT_EQ(osc.num_analogicos, 1);
  EXPECT_EQ(osc.num_digitales, 1);
  EXPECT_EQ(osc.frecuencia, 1);
  EXPECT_EQ(osc.binario, 1);
  // Two-digit year in the new layout: day first.
  EXPECT_EQ(osc.fecha.dia, 1);
  EXPECT_EQ(osc.fecha.mes, 2);
  EXPECT_EQ(osc.fecha.anio, 2003);
  EXPECT_EQ(osc.fecha.milisegundos, 789);
  EXPECT_EQ(osc.fecha_disparo.segundo, 7);
  EXPECT_EQ(std::string(osc.path), path.substr(0, path.size() - 4));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(ComtradeRegistro, LayoutFollowsTheCommasAndTheRevisionYear) {
  struct Caso {
    const char* linea1;
    int mes;  // of the date "01/02/03": 1 in the old layout, 2 in the new
  } casos[] = {{"Subestacion,Rele1", 1}, {"Subestacion,Rele1,1991", 1}, {"Subestacion,Rele1,1999", 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linea1);
    const std::string path =
        Escribe("capa.cfg", Cfg(c.linea1, "1,IA,,,A,1.0,0.0,0,-32767,32767",
                                "01/02/03,10:20:30.000000\r\n01/02/03,10:20:30.500000\r\n", "ASCII"));
    INFO_OSC osc{};
    osc.binario = 1;
    ASSERT_TRUE(LeeCfgComtrade(&osc, path.c_str()));
    EXPECT_EQ(osc.fecha.mes, c.mes);
    EXPECT_EQ(osc.binario, 0);
    EXPECT_EQ(osc.frecuencia, 0);
  }
}

TEST_F(ComtradeRegistro, FailuresOfTheHeadAreToldAndRefused) {
  struct Caso {
    const char* nombre;
    std::string contenido;
    bool resultado;
    std::vector<std::string> cajas;
  } casos[] = {
      {"vacio", "", false, {"Error linea 1"}},
      {"linea_vacia", "\n2,1A,1D\n", false, {"Error linea 1"}},
      {"sin_comas", "Subestacion\n2,1A,1D\n", false, {"Error linea 1"}},
      {"tres_comas", "a,b,1999,x\n2,1A,1D\n", false, {"Error linea 1"}},
      {"cuentas", "a,b,1999\n2,1A\n", false, {"Error en línea 1", "El número de campos no es el esperado (3,2)"}},
      {"sin_frecuencia", "a,b,1999\n1,1A,0D\n1,IA\n", false, {}},
      {"sin_muestreo", "a,b,1999\n1,1A,0D\n1,IA\n50\n", false, {}},
      {"fecha", Cfg("a,b,1999", "1,IA", "15/03/2024,10:20:30.0\r\nmal\r\n"), false, {"Error fecha"}},
      {"tipo", Cfg("a,b,1999", "1,IA", "15/03/2024,10:20:30.0\r\n15/03/2024,10:20:30.0\r\n", "FLOAT32"), true,
       {": ASCII/BINARY ?"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    const std::string path = Escribe(std::string(c.nombre) + ".cfg", c.contenido);
    INFO_OSC osc{};
    osc.binario = 1;
    EXPECT_EQ(LeeCfgComtrade(&osc, path.c_str()), c.resultado);
    const auto cajas = TextosCajas();
    ASSERT_EQ(cajas.size(), c.cajas.size());
    for (std::size_t i = 0; i < cajas.size(); ++i) EXPECT_NE(cajas[i].find(c.cajas[i]), std::string::npos) << cajas[i];
    if (c.resultado) {
      EXPECT_EQ(osc.binario, 1);
    }
  }
  host().Clear();
  INFO_OSC osc{};
  EXPECT_FALSE(LeeCfgComtrade(&osc, (dir() / "no_existe.cfg").c_str()));
  EXPECT_TRUE(Contiene(TextosCajas(), "No se abre el fichero"));
}

TEST_F(ComtradeRegistro, ChannelCountsBeyondTheFileEndTheRead) {
  const std::string path = Escribe("enorme.cfg", "a,b,1999\n2000000002,2000000000A,2D\n1,IA\n");
  INFO_OSC osc{};
  EXPECT_FALSE(LeeCfgComtrade(&osc, path.c_str()));
}

// ---- writing a collected record ----

TEST_F(ComtradeRegistro, CollectedRecordsTakeTheLowestFreeNumberAndTheirBytes) {
  DATOS_OSC datos;
  datos.registroCFG = Octetos(std::string("cfg\r\n\0x", 7));
  datos.registroDAT = Octetos(std::string("\x01\x00\x02\r\n", 5));
  datos.registroHDR = {};

  INFO_OSC primero = RegistroEnEquipo(1);
  EscribeComtrade(&primero, datos);
  EXPECT_EQ(primero.estado, OSC_COMPLETO);
  EXPECT_EQ(std::string(primero.path), carpeta_ + "osc000000");
  EXPECT_EQ(prueba::LeeFichero(carpeta_ + "osc000000.cfg"), std::string("cfg\r\n\0x", 7));
  EXPECT_EQ(prueba::LeeFichero(carpeta_ + "osc000000.dat"), std::string("\x01\x00\x02\r\n", 5));
  EXPECT_TRUE(fs::exists(carpeta_ + "osc000000.hdr"));
  EXPECT_EQ(fs::file_size(carpeta_ + "osc000000.hdr"), 0u);

  // Only the ".cfg" says a number is taken.
  prueba::EscribeFichero(carpeta_ + "osc000001.dat", "otro");
  prueba::EscribeFichero(carpeta_ + "osc000002.cfg", "otro");
  INFO_OSC segundo = RegistroEnEquipo(2);
  EscribeComtrade(&segundo, datos);
  EXPECT_EQ(std::string(segundo.path), carpeta_ + "osc000001");
  EXPECT_EQ(prueba::LeeFichero(carpeta_ + "osc000001.dat"), std::string("\x01\x00\x02\r\n", 5));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(ComtradeRegistro, KveRecordsAreNamedFromTheirCfg) {
  struct Caso {
    const char* linea1;
    int16_t numero;
    std::string tipo;
    const char* nombre;
  } casos[] = {
      {"Subestacion,AB,1999", 7, "BINARY", "___AB240315102030123_0007"},
      {"Subestacion,Rele Linea,1999", 12, "ASCII", "Rele_240315102030123_0012"},
      // A device id cannot lead out of the oscillography folder.
      {"Subestacion,../x,1999", 3, "BINARY", "_.._x240315102030123_0003"},
      // Without a second comma on line 1 the commas of the counts line count.
      {"Subestacion", 4, "BINARY", "___2A240315102030123_0004"},
      // No file-type word: the record's own trigger time.
      {"Subestacion,AB,1999", 5, "FLOAT32", "___AB240315102030123_0005"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string cfg = Cfg(c.linea1, "1,IA", "14/03/2024,10:20:29.000000\r\n15/03/2024,10:20:30.123456\r\n", c.tipo);
    INFO_OSC osc = RegistroEnEquipo(c.numero);
    EXPECT_EQ(NombreComtradePorCfg(cfg, osc), c.nombre);
  }
  // A text too short to hold a trigger line before its type word.
  INFO_OSC osc = RegistroEnEquipo(9);
  EXPECT_EQ(NombreComtradePorCfg("a,B,1\r\nBINARY", osc), "____B240315102030123_0009");

  DATOS_OSC datos;
  datos.nombrar_por_cfg = true;
  datos.registroCFG = Octetos(Cfg("Subestacion,AB,1999"));
  datos.registroDAT = Octetos("dat");
  datos.registroHDR = Octetos("hdr");
  INFO_OSC uno = RegistroEnEquipo(7);
  INFO_OSC otro = RegistroEnEquipo(7);
  INFO_OSC tercero = RegistroEnEquipo(7);
  EscribeComtrade(&uno, datos);
  EscribeComtrade(&otro, datos);
  EscribeComtrade(&tercero, datos);
  EXPECT_EQ(std::string(uno.path), carpeta_ + "___AB240315102030123_0007");
  EXPECT_EQ(std::string(otro.path), carpeta_ + "___AB240315102030123_0007_0001");
  EXPECT_EQ(std::string(tercero.path), carpeta_ + "___AB240315102030123_0007_0002");
  EXPECT_EQ(prueba::LeeFichero(std::string(otro.path) + ".hdr"), "hdr");
}

TEST_F(ComtradeRegistro, AFolderOrFileThatCannotBeMadeLeavesTheRecordOnTheDevice) {
  DATOS_OSC datos;
  datos.registroCFG = Octetos("cfg");
  datos.registroDAT = Octetos("dat");
  datos.registroHDR = Octetos("hdr");

  // A ".dat" that cannot be created: the ".cfg" already written goes too.
  fs::create_directories(carpeta_ + "osc000000.dat");
  INFO_OSC osc = RegistroEnEquipo(1);
  EscribeComtrade(&osc, datos);
  EXPECT_EQ(osc.estado, OSC_EN_EQUIPO);
  EXPECT_STREQ(osc.path, kPathOsciloEnEquipo);
  EXPECT_FALSE(fs::exists(carpeta_ + "osc000000.cfg"));
  EXPECT_FALSE(fs::exists(carpeta_ + "osc000000.hdr"));
  EXPECT_EQ(TextosCajas().size(), 1u);

  // The folder cannot be made: a file stands in its place.
  host().Clear();
  fs::remove_all(carpeta_);
  std::string sin_barra = carpeta_;
  if (!sin_barra.empty() && sin_barra.back() == '/') sin_barra.pop_back();
  prueba::EscribeFichero(sin_barra, "no soy una carpeta");
  EscribeComtrade(&osc, datos);
  EXPECT_EQ(osc.estado, OSC_EN_EQUIPO);
  EXPECT_TRUE(Contiene(TextosCajas(), "No se crea directorio de oscilos!!:"));
}

// Only regular files take a record: a FIFO (read or not) or a device at one
// of its names is refused untouched, never waited on, written or removed, and
// the record stays on the device. A call that waited would be killed.
TEST_F(ComtradeRegistro, ANodeAtARecordNameIsRefusedUntouchedAndNeverWaitedOn) {
  DATOS_OSC datos;
  datos.registroCFG = Octetos("cfg");
  datos.registroDAT = Octetos(std::string(64, 'd'));
  datos.registroHDR = Octetos("hdr");
  fs::create_directories(carpeta_);
  const fs::path fifo_dat = carpeta_ + "osc000000.dat";
  ASSERT_EQ(::mkfifo(fifo_dat.c_str(), 0600), 0);
  struct Caso {
    const char* nombre;
    bool lector;
  };
  std::vector<Caso> casos = {{"osc000000.dat", false}, {"osc000000.dat", true}};
  const std::string sin_dispositivo = prueba::CreaDispositivo(carpeta_ + "nulo", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(carpeta_ + "nulo");
  if (sin_dispositivo.empty()) casos.push_back({"nulo", false});
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre) + (c.lector ? " with a reader" : ""));
    // The device stands at the ".hdr" name of the next record.
    if (std::string(c.nombre) == "nulo") {
      fs::remove(fifo_dat);
      fs::rename(carpeta_ + "nulo", carpeta_ + "osc000000.hdr");
    }
    const int lector = c.lector ? ::open(fifo_dat.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    const std::optional<int> estado = prueba::EnHijoConLimite([&] {
      INFO_OSC osc = RegistroEnEquipo(1);
      EscribeComtrade(&osc, datos);
      return osc.estado == OSC_EN_EQUIPO && std::strcmp(osc.path, kPathOsciloEnEquipo) == 0 ? 0 : 1;
    });
    ASSERT_TRUE(estado.has_value()) << "the write waited on the FIFO";
    EXPECT_EQ(*estado, 0) << "the record was marked as written";
    if (lector >= 0) {
      char leido[80];
      EXPECT_LE(::read(lector, leido, sizeof leido), 0) << "the FIFO's reader got bytes";
      ::close(lector);
    }
    EXPECT_FALSE(fs::exists(carpeta_ + "osc000000.cfg"));
  }
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(carpeta_ + "osc000000.hdr")));
  EXPECT_FALSE(vigia.Escrito()) << vigia.Motivo();
}

// A FIFO where a record's reader looks (a COMTRADE head, a frame of
// events) is refused at once and named: the read fails as for a file that
// cannot be opened, and never waits. Each read runs in a child process, so
// that one that waits is ended instead of the test.
TEST_F(ComtradeRegistro, AFifoWhereARecordIsReadIsRefusedAtOnceAndNamed) {
  const struct Caso {
    const char* fifo;
    std::function<bool(const char*)> lee;  // true: it failed
  } casos[] = {
      {"tubo.cfg",
       [](const char* path) {
         INFO_OSC osc{};
         return !LeeCfgComtrade(&osc, path, false);
       }},
      {"tubo_sucesos.txt",
       [](const char* path) {
         uint8_t tam = 0;
         std::vector<uint8_t> datos;
         return !LeeTramaSucesos(path, &tam, &datos) && datos.empty();
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fifo);
    const std::string fifo = (dir() / c.fifo).string();
    prueba::CompruebaFifoRechazada(fifo, [&] { return c.lee(fifo.c_str()); });
  }
}

// ---- copying ----

TEST_F(ComtradeRegistro, CopiesReplaceAndTellWhetherCfgAndDatWent) {
  const std::string origen = (dir() / "origen").string();
  const std::string destino = (dir() / "destino").string();
  prueba::EscribeFichero(origen + ".cfg", "cfg nuevo");
  prueba::EscribeFichero(origen + ".dat", "dat nuevo");
  prueba::EscribeFichero(destino + ".cfg", "cfg viejo");

  // No ".hdr" at the source: the other two are copied all the same.
  EXPECT_TRUE(CopiaComtrade(destino.c_str(), origen.c_str()));
  EXPECT_EQ(prueba::LeeFichero(destino + ".cfg"), "cfg nuevo");
  EXPECT_EQ(prueba::LeeFichero(destino + ".dat"), "dat nuevo");
  EXPECT_FALSE(fs::exists(destino + ".hdr"));
  EXPECT_TRUE(TextosCajas().empty());

  prueba::EscribeFichero(origen + ".hdr", "hdr");
  EXPECT_TRUE(CopiaComtrade(destino.c_str(), origen.c_str()));
  EXPECT_EQ(prueba::LeeFichero(destino + ".hdr"), "hdr");

  // Onto itself: told, nothing done.
  EXPECT_FALSE(CopiaComtrade(origen.c_str(), origen.c_str()));
  EXPECT_TRUE(Contiene(TextosCajas(), "Los ficheros origen y destino son el mismo."));
  EXPECT_EQ(prueba::LeeFichero(origen + ".cfg"), "cfg nuevo");

  // A source without its ".dat": the ".cfg" goes, the copy is not whole.
  host().Clear();
  fs::remove(origen + ".dat");
  const std::string otro = (dir() / "otro").string();
  EXPECT_FALSE(CopiaComtrade(otro.c_str(), origen.c_str()));
  EXPECT_TRUE(Contiene(TextosCajas(), "errno=2"));
  EXPECT_TRUE(fs::exists(otro + ".cfg"));
  EXPECT_FALSE(fs::exists(otro + ".dat"));

  EXPECT_FALSE(CopiaComtrade("", origen.c_str()));
  EXPECT_FALSE(CopiaComtrade(destino.c_str(), nullptr));
}

}  // namespace
