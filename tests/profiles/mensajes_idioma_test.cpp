// The messages a user meets most, raised by the program's own code with the
// shipped language files: English in the English program, and no message key
// left showing in the Spanish one.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "profiles/carpetas_perfiles.h"
#include "profiles/fichero_compacto.h"
#include "profiles/formato_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/recursos_perfil.h"
#include "profiles/registros_perfiles.h"
#include "profiles/textos_error_p30.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The two language ids the tests switch between. Each round compares its id with kIngles to pick
// the expected texts, so a third language would also need its own column of texts.
constexpr int kIngles = 9;
constexpr int kEspanol = 10;

// Builds the smallest profile used here, two blocks with CRLF line ends. Perfil("ZETA",
// "IDREPE01A0B0C0D0") puts "ZETA,1,x" in the first block and "IDREPE01A0B0C0D0,ZETA" in the
// second.
std::string Perfil(const std::string& nombre, const std::string& identificador) {
  return "[{61850.300]\r\n" + nombre + ",1,x\r\n[}61850]\r\n[{PROCOME30]\r\n" + identificador + "," + nombre +
         "\r\n[}PROCOME30]\r\n";
}

class MensajesIdioma : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // The optional lets the configuration start after the base set-up and end before the base
    // tear-down. A plain member would outlive TearDown.
    configuracion_.emplace();
    ASSERT_GT(cfg().InstalaDatosPrograma((fs::path(prueba::DirDatos()) / "programdata").c_str()), 0);
    ASSERT_TRUE(cfg().PreparaDirectorios());
    VaciaPerfiles();
  }
  void TearDown() override {
    VaciaPerfiles();
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }

  TarsyCfg& cfg() { return configuracion_->cfg(); }

  // The shipped language of that id, with its data file, as a start-up
  // loads it.
  void Idioma(int id) {
    // Boxes are cleared first, so the last check of this helper sees only what loading the
    // language raised.
    host().Clear();
    ReiniciaTraductor();
    cfg().SetIdioma(id);
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
    ASSERT_EQ(IdiomaActual(), id);
    ASSERT_EQ(TextosCajas(), std::vector<std::string>{});
  }

  static void VaciaPerfiles() {
    // The table and the cache outlive a single test, so both are emptied before and after each
    // one.
    TablaPerfiles().Vacia();
    CachePerfiles().clear();
  }

 private:
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

TEST_F(MensajesIdioma, MessagesAreShownInTheProgramsLanguage) {
  // The user's profiles: two with one identifier and nothing else.
  const fs::path prp = cfg().GetPathPrp();
  // Only the two profiles written below may be in the folder, as any other could add boxes to the
  // count.
  fs::remove_all(prp);
  fs::create_directories(prp);
  // The two identifiers share their first eight characters, IDREPE01, and differ in the last
  // eight. The expected message shows those as asterisks, so the pair counts as one repeated
  // identifier.
  prueba::EscribeFichero(prp / "a.prp", Perfil("ZETA", "IDREPE01A0B0C0D0"));
  prueba::EscribeFichero(prp / "b.prp", Perfil("BETA", "IDREPE01FFFFFFFF"));

  struct Caso {
    const char* que;
    std::function<void()> provoca;
    // One part of each box shown, in order.
    std::vector<std::string> ingles, espanol;
  };
  // Every case runs once per language, so each lambda rebuilds the state it needs.
  const Caso casos[] = {
      {"an integer above its limit in a file",
       [] {
         CFlujoTexto f;
         f.AbreBytes("101,x\n", "f.txt");
         int linea = 5, campo = 2;
         int32_t valor = 0;
         LeeCampoEntero(f, valor, 0, 100, linea, campo, MODO_SEPARADOR);
       },
       {"Value 101 is above the limit 100", "Line 5, field 2"},
       {"El valor 101 es mayor que el límite 100", "Línea 5, campo 2"}},
      {"a file that ends inside a field",
       [] {
         CFlujoTexto f;
         // The text has neither a separator nor a line end, so the input runs out while the field
         // is still being read.
         f.AbreBytes("a", "f.txt");
         int linea = 3, campo = 2;
         std::string valor;
         LeeCampoTexto(f, valor, 50, linea, campo, MODO_SEPARADOR);
       },
       {"Unexpected end of file", "Line 3, field 2"},
       {"Fin de fichero inesperado", "Línea 3, campo 2"}},
      {"a profile identifier found twice",
       [] {
         // Emptying first makes the Spanish round meet the repeated identifier again, as the
         // English one did.
         VaciaPerfiles();
         InicPerfilesProcome();
       },
       {"Repeated identifier: IDREPE01********\n\t" + (prp / "a.prp").string()},
       {"Identificador repetido:IDREPE01********\n\t" + (prp / "a.prp").string()}},
      {"an archive without the configuration",
       [] {
         prueba::EscribeFichero("a.zip", prueba::Zip("otro.dat", "x"));
         DescomprimeConfiguracion("a.zip", "destino.cfp");
       },
       {"The ZIP file does not contain temp_1.dat"},
       {"Fichero ZIP no contiene temp_1.dat"}},
      {"a protocol error with its details",
       [] {
         ERROR_P30 e;
         e.codigo = 30;
         e.hay_error = 1;
         // The message shows valor as the record and the first detalle as the activation bit,
         // hence 2 and 5 in the expected text.
         e.valor = 2;
         e.detalle[0] = 5;
         MuestraErrorProtocolo(&e);
       },
       {"No suitable conversion table for the event\nRecord: 2\nActivation bit: 5"},
       {"No se encuentra la tabla de conversión adecuada para el suceso\nRegistro: 2\nBit de activación: 5"}},
      {"a failed assertion",
       [] { ASERCION(1 + 1 == 3); },
       {"Assertion failed: 1 + 1 == 3"},
       {"Aserción fallida: 1 + 1 == 3"}},
  };
  for (const int idioma : {kIngles, kEspanol}) {
    Idioma(idioma);
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.que) + (idioma == kIngles ? " in English" : " in Spanish"));
      host().Clear();
      c.provoca();
      const std::vector<std::string> cajas = TextosCajas();
      const std::vector<std::string>& partes = idioma == kIngles ? c.ingles : c.espanol;
      // The sizes must agree before the loop, which uses one index for both lists.
      ASSERT_EQ(cajas.size(), partes.size()) << testing::PrintToString(cajas);
      for (std::size_t i = 0; i < cajas.size(); ++i) {
        EXPECT_NE(cajas[i].find(partes[i]), std::string::npos) << cajas[i];
        EXPECT_EQ(cajas[i].find("tkMsg"), std::string::npos) << cajas[i];
      }
    }
  }
}

TEST_F(MensajesIdioma, DefaultSignalGroupsAreNamedInTheProgramsLanguage) {
  for (const auto& [idioma, botones] : {std::pair{kIngles, "Buttons"}, std::pair{kEspanol, "Botones"}}) {
    Idioma(idioma);
    CFlujoTexto f;
    // No button name appears in this text, so the name checked below has to come from the defaults
    // of the current language.
    f.AbreBytes("[{CFG_RECURSOS]\n0\n0\n0,1\n2,3\n0\n[}CFG_RECURSOS]\n", "prueba.prp");
    INDICE_BLOQUES_PERFIL indice;
    IndexaBloquesPerfil(f, indice);
    const BloqueRecursos<CAB_BLOQUE_PRC_RECURSOS> r(LeeBloqueRecursos(f, UbicacionBloque(indice, 0), nullptr, false));
    ASSERT_TRUE(r) << testing::PrintToString(TextosCajas());
    ASSERT_EQ(r->n_grupos_sens, 26);
    // The letter is the same in both rounds; only the text beside it follows the language.
    EXPECT_EQ(r->p_grupos_sens[1].clase_sen, 'B');
    EXPECT_STREQ(r->p_grupos_sens[1].texto_clase_sen, botones);
  }
}

}  // namespace
