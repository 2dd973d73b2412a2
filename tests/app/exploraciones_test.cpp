/*
 * Starts the program's services by hand, gives them one profile and one configuration on disk, and
 * runs the start-up scans over both. It then checks the tables and the profile cache the scans
 * fill, and reads two trace files to see that the scans left no line in either.
 */
#include <filesystem>
#include <string>

#include "app/arranque.h"
#include "core/TraceMaker.h"
#include "core/globales.h"
#include "tests/app/prueba_qt.h"

namespace {

namespace fs = std::filesystem;

class Exploraciones : public prueba::PruebaQt {
 protected:
  // The tables are reached through free functions and outlive the fixture, so entries left here
  // would show up in the next test's counts.
  void TearDown() override {
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    TablaCpts().Vacia();
    TablaCurvasUsuario().Vacia();
    PruebaQt::TearDown();
  }
};

TEST_F(Exploraciones, StartUpScansRunUntracedAndTracingComesBackInTheCurrentFolder) {
  FijaTarsyCfg(nullptr);
  ServiciosPrograma s;
  char programa[] = "Setara";
  char* argv[] = {programa, nullptr};
  ASSERT_TRUE(ArrancaServicios(s, 1, argv));
  const fs::path prp = s.cfg->GetPathPrp();
  fs::create_directories(prp);
  prueba::EscribeFichero(prp / "PDVF1000.prp",
                         "[{61850.300]\r\nPDVF1000,2\r\n[}61850]\r\n[{PROCOME30]\r\nPDVF10000A010203\r\n");
  fs::create_directories(s.cfg->GetPathCfgs());
  prueba::EscribeFichero(fs::path(s.cfg->GetPathCfgs()) / "CFG_PDVF1000.cfp",
                         "[{CFG_CABECERA]\r\nDescripción\r\nOrigen\r\nCFG_PDVF1000,1.05,4660\r\n");
  // Kept now because the scans move tracing to another file, and both are searched afterwards.
  const std::string traza_inicial = s.cfg->GetPathTraceLog();
  ASSERT_TRUE(TrazaActiva());

  ArrancaExploraciones();
  EXPECT_EQ(TablaPerfiles().Numero(), 1);
  // The key joins the header's three fields with underscores: CFG_PDVF1000,1.05,4660 becomes
  // CFG_PDVF1000_1.05_4660.
  EXPECT_STREQ(TablaConfiguraciones().ObtenNombre("CFG_PDVF1000_1.05_4660"), "CFG_PDVF1000_1.05_4660");
  EXPECT_TRUE(fs::exists(s.cfg->GetCachePerfiles()));
  EXPECT_TRUE(TrazaActiva());
  EXPECT_EQ(ObtenTraceMaker()->Fichero(), "_TraceLog.txt");
  for (const fs::path& traza : {fs::path(traza_inicial), fs::current_path() / "_TraceLog.txt"}) {
    const std::string texto = prueba::LeeFichero(traza);
    EXPECT_EQ(texto.find("InicPerfilesProcome"), std::string::npos) << traza;
    EXPECT_EQ(texto.find("PDVF1000"), std::string::npos) << traza;
  }
  // Proves the new file is being written, so the missing scan lines above do not come from an
  // empty file.
  EXPECT_NE(prueba::LeeFichero(fs::current_path() / "_TraceLog.txt").find("tracer_enable switch to TRUE"),
            std::string::npos);

  ActivaTraza(false, "");
  ParaServicios(s);
  FijaTarsyCfg(&cfg());
}

}  // namespace
