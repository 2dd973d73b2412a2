/*
 * Exercises P30 connections through the free functions that open, query and close them, with
 * profile and configuration texts as input. Opening reads the profile's protocol part into tables
 * and hangs a protocol object on the device entry; the tests then compare those tables with what
 * the free functions and the object's own members answer. Two pieces of state lie outside the
 * entry: the last-error record, which a single call clears, and the list of message boxes shown so
 * far. Tests therefore set or clear both before a step and inspect them after it. Many checks
 * plant a marker value in an output first, so that a call that should leave the output alone can
 * be told from one that wrote to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/oscilos_cp30.h"
#include "model/registros_historicos.h"
#include "model/logical_device.h"
#include "model/textos_registros.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "tests/support/test_support.h"

namespace {

// Wrapping the first operand in std::string makes the + a string concatenation. Later tests search
// this profile for exact text, such as the count 113 under "# ajustes del equipo" or the 56 under
// "# tipos de elementos de estado", so editing the sample file means updating those searches too.
const std::string kPerfilMuestra =
    std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";

// GoogleTest builds a new fixture for each test, so the session and the device entry start freshly
// constructed every time. The last-error record is not part of the fixture, which is why SetUp
// clears it: a code left by an earlier test would otherwise be read as this one's.
class ProtocoloP30 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
  }
  // The protocol object keeps pointers to sesion_ and equipo_, so it is closed here, while both
  // members still exist. Closing an entry that has no object is allowed and just returns false, so
  // tests that never opened a connection, or already closed it, need no special care.
  void TearDown() override {
    CierraConexionP30(&sesion_, &equipo_);
    PruebaConEntorno::TearDown();
  }

  // Opens the fixture's only entry with fixed resource numbers: 16385 comes back as
  // primera_senial_part(), 2 as segundo_recurso(), 2049 as primera_mag_part() and 4 as
  // cuarto_recurso(). The expected configuration offsets further down are built on 16385. A second
  // call replaces the object of the first, so any reference taken from equipo_.p_protocolo, its
  // tables included, must be taken again after each call.
  bool Abre(const std::string& perfil, int32_t n_sens = 0, const REC_SEN* sens = nullptr, int32_t n_mags = 0,
            const REC_MAG* mags = nullptr) {
    return AbreConexionP30(&sesion_, &equipo_, perfil.c_str(), 16385, 2, 2049, 4, n_sens, sens, n_mags, mags);
  }
  // The file name is fixed, so each call in a test reuses the same path: one custom profile exists
  // at a time, and it has to be opened before the next one is written. The returned path may be a
  // temporary in a call to Abre, since it lives until that call has returned.
  std::string Perfil(const std::string& texto) {
    const std::string path = (dir() / "perfil.prp").string();
    prueba::EscribeFichero(path, texto);
    return path;
  }

  SESION_INT sesion_;
  // p_protocolo is null until a successful Abre. A test that wants a configuration file writes its
  // path into path_cfp before opening; left as constructed, the profile alone is enough to
  // connect.
  PAR_EQ equipo_;
};

TEST_F(ProtocoloP30, ConnectsOnTheSampleProfileAndKeepsTheResourceNumbers) {
  ObtenErrorP30()->codigo = ERR_PETICIONFALTAS;  // left by an earlier session
  ASSERT_TRUE(Abre(kPerfilMuestra));
  ASSERT_NE(equipo_.p_protocolo, nullptr);
  const CProtocoloP30& p = *equipo_.p_protocolo;
  // ERR_TAREA_NO_COMPLETADA is simply what a cleared record reads, so here it means that nothing
  // was recorded. The code planted above has to disappear for this to pass. Passing null asks for
  // the code alone; passing an ERROR_P30 also fills a copy with the text and values.
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);  // cleared by the new object
  EXPECT_TRUE(p.conexion_abierta());
  EXPECT_TRUE(p.perfil_cargado());
  EXPECT_EQ(p.sesion(), &sesion_);
  EXPECT_EQ(p.equipo(), &equipo_);
  // Opening does not bring a device model; it is handed over afterwards with AsignaLDP30.
  EXPECT_EQ(p.LD(), nullptr);
  EXPECT_EQ(p.primera_senial_part(), 16385);
  EXPECT_EQ(p.segundo_recurso(), 2);
  EXPECT_EQ(p.primera_mag_part(), 2049);
  EXPECT_EQ(p.cuarto_recurso(), 4);
  // The identifier line is skipped; blanks and comments are gone.
  EXPECT_EQ(p.bloque_protocolo().find("LPDF72000F010203"), std::string::npos);
  EXPECT_EQ(p.bloque_protocolo().find('#'), std::string::npos);
  EXPECT_EQ(p.bloque_protocolo().find(' '), std::string::npos);
  EXPECT_FALSE(p.bloque_protocolo().empty());
}

TEST_F(ProtocoloP30, NullSignalAndMagnitudeComeFromTheFirstEntriesOfClassZ) {
  REC_SEN sens[3] = {};
  sens[0] = {10, 1, 'C', 'N', 'C', -1, -1, {}};
  // Two signals of class Z are listed so that the choice shows: the one at index 1 comes first and
  // must win, giving 30000 and 2000. The entry at index 0 has class C and is passed over.
  sens[1] = {30000, 2000, 'C', 'N', 'Z', -1, -1, {}};
  sens[2] = {30001, 2001, 'C', 'N', 'Z', -1, -1, {}};
  REC_MAG mags[2] = {};
  mags[0].num_univ = 500;
  mags[0].num_part = 250;
  mags[0].mod_arg = 'Z';
  // This second class Z magnitude has a smaller number, 7 against 500. Expecting 500 proves that
  // position in the array decides and not the lowest number.
  mags[1].num_univ = 7;
  mags[1].mod_arg = 'Z';
  ASSERT_TRUE(Abre(kPerfilMuestra, 3, sens, 2, mags));
  EXPECT_EQ(equipo_.p_protocolo->senial_nula_univ(), 30000);
  EXPECT_EQ(equipo_.p_protocolo->senial_nula_part(), 2000);
  EXPECT_EQ(equipo_.p_protocolo->mag_nula_univ(), 500);
  EXPECT_EQ(equipo_.p_protocolo->mag_nula_part(), 250);

  // The count limits the search: the array still holds class Z signals at indices 1 and 2, but
  // with a count of 1 just the class C entry is looked at. The same entry is reopened on purpose,
  // so values found by the previous object must not survive into the defaults.
  ASSERT_TRUE(Abre(kPerfilMuestra, 1, sens, 0, nullptr));  // no class Z: the defaults
  EXPECT_EQ(equipo_.p_protocolo->senial_nula_univ(), kSenialNulaUniv);
  EXPECT_EQ(equipo_.p_protocolo->senial_nula_part(), kSenialNulaPart);
  EXPECT_EQ(equipo_.p_protocolo->mag_nula_univ(), kMagNulaUniv);
  EXPECT_EQ(equipo_.p_protocolo->mag_nula_part(), kMagNulaPart);
}

TEST_F(ProtocoloP30, ProfileFailuresLeaveTheirCodeAndNoObject) {
  struct Caso {
    const char* nombre;
    std::string texto;
    int codigo;
    int valor;
    const char* texto_error;
  };
  // Two failures are told apart here. Without both markers of the block the section counts as not
  // found and valor reads 0. With both markers present but nothing usable between them, because
  // the lines are comments or just the identifier, the format is wrong and valor reads 4. An
  // unclosed block belongs to the first group even though it has content.
  const Caso casos[] = {
      {"no protocol block", "[{61850.200]\r\nX,1,X\r\n[}61850]\r\n", ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA, 0,
       "ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA [{PROCOME30], (Lin="},
      {"block never closed", "[{PROCOME30]\r\nX,Y\r\n1\r\n", ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA, 0,
       "ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA [{PROCOME30], (Lin="},
      {"only comments", "[{PROCOME30]\r\n# nada\r\n  # tampoco\r\n[}PROCOME30]\r\n", ERR_PERFIL_FORMATO_ERRONEO, 4,
       "ERR_PERFIL_FORMATO_ERRONEO, , (Lin="},
      {"only the identifier", "[{PROCOME30]\r\nX1234567,X\r\n[}PROCOME30]\r\n", ERR_PERFIL_FORMATO_ERRONEO, 4,
       "ERR_PERFIL_FORMATO_ERRONEO, , (Lin="},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case must start from a cleared record, or the code and valor of the case before it
    // could satisfy the checks.
    LimpiaErrorP30();
    EXPECT_FALSE(Abre(Perfil(c.texto)));
    EXPECT_EQ(equipo_.p_protocolo, nullptr);
    ERROR_P30 error;
    EXPECT_EQ(ObtenUltimoErrorP30(&error), c.codigo);
    EXPECT_EQ(error.hay_error, 1);
    EXPECT_EQ(error.valor, c.valor);
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" check. The expected text stops at "(Lin=" because what follows is a source line number
    // that moves whenever the reader is edited.
    EXPECT_EQ(std::string(error.texto).rfind(c.texto_error, 0), 0u) << error.texto;
  }
  LimpiaErrorP30();
  EXPECT_FALSE(Abre((dir() / "no_existe.prp").string()));
  // A profile that does not exist gives the same code as a badly formed one, and no message box.
  // The configuration file in the next test behaves the other way round: a box and no code.
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_PERFIL_FORMATO_ERRONEO);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(ProtocoloP30, AConfigurationFileThatCannotBeOpenedIsShownAndRecordsNothing) {
  const std::string path = (dir() / "falta.cfp").string();
  // The path has to fit in path_cfp with its terminator, since strcpy checks no length.
  std::strcpy(equipo_.path_cfp, path.c_str());
  EXPECT_FALSE(Abre(kPerfilMuestra));
  EXPECT_EQ(equipo_.p_protocolo, nullptr);
  // The record still reads its cleared value although the opening failed, so a caller that looks
  // just at the last error cannot see this failure; the result of the opening has to be checked.
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_EQ(TextosCajas()[0], "No se ha podido abrir el fichero de configuración:\n" + path);

  // Once the file exists, the same path_cfp makes the same call succeed. The blanks in "C F G"
  // show that the configuration text is stored with blanks removed, giving "CFG", while line ends
  // and section markers are kept as they were.
  prueba::EscribeFichero(path, "[{CFG_CABECERA]\r\nC F G,1.00,7\r\n[}CFG_CABECERA]\r\n");
  ASSERT_TRUE(Abre(kPerfilMuestra));
  EXPECT_EQ(equipo_.p_protocolo->texto_config(), "[{CFG_CABECERA]\r\nCFG,1.00,7\r\n[}CFG_CABECERA]\r\n");
}

TEST_F(ProtocoloP30, ReopeningReplacesTheObjectAndClosingDeletesIt) {
  ASSERT_TRUE(Abre(kPerfilMuestra));
  // A code planted between the two openings shows that the second one really starts over: the
  // record is back at its cleared value afterwards, just as after a first opening.
  ObtenErrorP30()->codigo = ERR_PETICIONSUCESOS;
  ASSERT_TRUE(Abre(kPerfilMuestra));
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_TAREA_NO_COMPLETADA);
  // Because the result is false whether or not something was closed, it cannot serve as a success
  // check. What tells that the object is gone is p_protocolo being null.
  EXPECT_FALSE(CierraConexionP30(&sesion_, &equipo_));  // false in every case
  EXPECT_EQ(equipo_.p_protocolo, nullptr);
  EXPECT_FALSE(CierraConexionP30(&sesion_, &equipo_));  // none left
  EXPECT_FALSE(CierraConexionP30(&sesion_, nullptr));

  ObtenErrorP30()->codigo = ERR_ORDEN_NO_EJECUTADA;
  ERROR_P30 copia;
  // The entry has no object by now, yet the planted code is still returned and copied. Asking for
  // the error by device therefore works after a failed opening as well, when no object exists to
  // ask.
  EXPECT_EQ(ObtenUltimoErrorEquipoP30(&sesion_, &equipo_, &copia), ERR_ORDEN_NO_EJECUTADA);
  EXPECT_EQ(copia.codigo, ERR_ORDEN_NO_EJECUTADA);
}

TEST(TextoPerfilP30, BlanksCommentsSectionsAndLines) {
  // Spaces and tabs go even between quotes, so quoted texts in a profile lose their word gaps.
  // Carriage returns and line feeds stay, because later steps still split the text into lines.
  EXPECT_EQ(QuitaBlancos("\"Tension de linea\",\t1 ,2\r\n"), "\"Tensiondelinea\",1,2\r\n");
  // A comment runs from # up to the line end, which is kept in whichever form it had. The line
  // "#c" thus becomes an empty line rather than vanishing, and a # at the end of the text needs no
  // line end after it.
  EXPECT_EQ(QuitaComentarios("a#x\r\nb\n#c\nd#"), "a\r\nb\n\nd");
  // The first complete section is taken and its comments are stripped: "1#c\n2" gives "1\n2". The
  // text before the opening marker and the second section holding 3 are both left out.
  EXPECT_EQ(CapturaSeccion("[{A]", "[}A]", "x[{A]1#c\n2[}A][{A]3[}A]"), "1\n2");
  // The closing marker is looked for after the opening one. Here it stands before it, so the
  // section counts as unclosed and the result is empty.
  EXPECT_EQ(CapturaSeccion("[{A]", "[}A]", "[}A][{A]1"), "");
  EXPECT_EQ(CapturaSeccion("[{A]", "[}A]", ""), "");
  std::string t = "uno\r\ndos\r\nuno";
  // SaltaHasta works on the string it is given: it drops everything up to and including the first
  // match. Of "uno\r\ndos\r\nuno" the leading "uno" goes and the later one stays.
  EXPECT_TRUE(SaltaHasta(t, "uno"));
  EXPECT_EQ(t, "\r\ndos\r\nuno");
  EXPECT_FALSE(SaltaHasta(t, "tres"));
  // Leading empty lines are skipped and the line comes back without its terminator, so the lines
  // emptied by QuitaComentarios do no harm. An empty result means that no line with content was
  // left.
  EXPECT_EQ(SiguienteLinea("\r\n\r\ndos,3\r\ntres"), "dos,3");
  EXPECT_EQ(SiguienteLinea("\r\n\n"), "");
}

// What every member gives a device that has no protocol object to ask: no
// entry at all, and an entry that never connected. Each row calls one member
// on output values set beforehand and tells its result and what its outputs
// hold afterwards, and how many failed-assertion reports ("FALSE") it made.
// Nothing reaches the last-error record.
TEST_F(ProtocoloP30, EveryMemberGivesItsAnswerOfADeviceWithoutObject) {
  using Llamada = std::function<std::string(PAR_EQ*)>;
  // The rows below capture by reference, so this pointer, the name list and the sizes must outlive
  // the loop that runs them. They are declared before the table for that reason.
  SESION_INT* s = &sesion_;
  char nombre[] = "AJS1";
  char* nombres[] = {nombre};
  const int32_t tams[] = {4};
  // One value slot and one received flag, shown after the call.
  struct Salida {
    // The starting bytes 1 to 4 and the flag 7 are values a clear would destroy. An untouched slot
    // prints as "01 02 03 04 r7".
    uint8_t valor[4] = {1, 2, 3, 4};
    // Points into this same object, so a Salida has to be used where it was created; a copy would
    // still point at the original's bytes.
    uint8_t* valores[1] = {valor};
    uint8_t recibido = 7;
    std::string Texto(bool r) const {
      return std::string(r ? "true" : "false") + " " + prueba::Hex(valor, 4) + " r" + std::to_string(recibido);
    }
  };
  auto b = [](bool r) { return std::string(r ? "true" : "false"); };
  // A record member: result, then whether the array out is none, then the count.
  auto registros = [](bool r, const void* array, int32_t n) {
    // An example of the result: a call that returns false, nulls the array and leaves a count of 3
    // gives "false none 3". Had it left the array pointer alone, the text would read "false array
    // 3".
    return std::string(r ? "true" : "false") + (array == nullptr ? " none " : " array ") + std::to_string(n);
  };
  // esperado is the text the call must produce and avisos the number of message boxes it must
  // cause. In the rows below, members that just answer false, or EjecutaOrdenP30 with its numeric
  // 1, cause none. The count is 1 for the two that return nothing and for those that look up a
  // setting, a name or an event conversion.
  struct Fila {
    const char* miembro;
    Llamada llama;
    std::string esperado;
    int avisos;
  };
  const Fila filas[] = {
      {"CierraConexionP30", [&](PAR_EQ* e) { return b(CierraConexionP30(s, e)); }, "false", 0},
      {"EjecutaOrdenP30",
       [&](PAR_EQ* e) {
         // The result is a number and not a bool: 1 is what an order gives when there is no object
         // to run it, so it must not be read as true.
         uint8_t orden = 1;
         return std::to_string(EjecutaOrdenP30(s, e, "REP_LEDS", &orden, 1));
       },
       "1", 0},
      {"EnviaAjustesP30",
       [&](PAR_EQ* e) {
         Salida o;
         return o.Texto(EnviaAjustesP30(s, e, 1, nombres, o.valores, tams, &o.recibido, "Enviando"));
       },
       "false 01 02 03 04 r7", 0},
      {"LeeAjustesP30",
       [&](PAR_EQ* e) {
         Salida o;
         return o.Texto(LeeAjustesP30(s, e, 1, nombres, o.valores, tams, &o.recibido));
       },
       "false 01 02 03 04 r7", 0},
      {"LeeAjustesP30 of no names",
       [&](PAR_EQ* e) { return b(LeeAjustesP30(s, e, 0, nullptr, nullptr, nullptr, nullptr)); }, "false", 0},
      {"LeeAjustesOpcionalP30",
       [&](PAR_EQ* e) {
         Salida o;
         return o.Texto(LeeAjustesOpcionalP30(s, e, 1, nombres, o.valores, tams, &o.recibido));
       },
       "false 01 02 03 04 r7", 0},
      {"LeeAjustesOpcionalP30 of no names",
       [&](PAR_EQ* e) { return b(LeeAjustesOpcionalP30(s, e, 0, nullptr, nullptr, nullptr, nullptr)); }, "false",
       0},
      {"VuelcaAjustesP30",
       [&](PAR_EQ* e) {
         Salida o;
         return o.Texto(VuelcaAjustesP30(s, e, 1, nombres, o.valores, tams, &o.recibido, "x.pr3", true));
       },
       "false 01 02 03 04 r7", 0},
      {"LeeFicheroAjustesP30",
       [&](PAR_EQ* e) {
         Salida o;
         return o.Texto(LeeFicheroAjustesP30(s, e, 1, nombres, o.valores, tams, &o.recibido, "x.pr3"));
       },
       "false 01 02 03 04 r7", 0},
      {"LeeFicheroAjustesP30 of no names",
       [&](PAR_EQ* e) { return b(LeeFicheroAjustesP30(s, e, 0, nullptr, nullptr, nullptr, nullptr, "x.pr3")); },
       "false", 0},
      {"EnviaSenialesP30", [&](PAR_EQ* e) { return b(EnviaSenialesP30(s, e, {SENIAL_ESCRITA{}}, {})); }, "false",
       0},
      {"FijaAjusteInfoP30",
       [&](PAR_EQ* e) {
         FijaAjusteInfoP30(s, e, "AJS1", 2, 2);
         return std::string("-");
       },
       "-", 1},
      {"OrdenOscilosP30",
       [&](PAR_EQ* e) { return b(OrdenOscilosP30(s, e, CProtocoloP30::kBorraOscilos, {DESCRIPTOR_OSCILO{}})); },
       "false", 0},
      {"EnviaCurvaUsuarioP30", [&](PAR_EQ* e) { return b(EnviaCurvaUsuarioP30(s, e, "c.crv")); }, "false", 0},
      {"EnviaIdiomaP30", [&](PAR_EQ* e) { return b(EnviaIdiomaP30(s, e, "i.idm")); }, "false", 0},
      {"EnviaOsciloP30", [&](PAR_EQ* e) { return b(EnviaOsciloP30(s, e, "osc")); }, "false", 0},
      {"EnviaConfiguracionP30", [&](PAR_EQ* e) { return b(EnviaConfiguracionP30(s, e, "a.bin", "b.zip")); },
       "false", 0},
      {"PideIdiomaP30",
       [&](PAR_EQ* e) {
         // The record is filled with 5 and compared as a whole afterwards, so a write to any of
         // its TAM_REGISTRO_IDIOMA bytes would turn "kept" into "written".
         std::vector<uint8_t> registro(TAM_REGISTRO_IDIOMA, 5);
         const bool r = PideIdiomaP30(s, e, registro.data());
         return b(r) + (registro == std::vector<uint8_t>(TAM_REGISTRO_IDIOMA, 5) ? " kept" : " written");
       },
       "false kept", 0},
      {"PideCurvaUsuarioP30", [&](PAR_EQ* e) { return b(PideCurvaUsuarioP30(s, e, "c.crv")); }, "false", 0},
      {"PideFicheroCurvaUsuarioP30", [&](PAR_EQ* e) { return b(PideFicheroCurvaUsuarioP30(s, e, "c.crv")); },
       "false", 0},
      {"PideFicheroInf13P30",
       [&](PAR_EQ* e) {
         uint8_t buffer[4] = {1, 2, 3, 4};
         const bool r = PideFicheroInf13P30(s, e, buffer, 4);
         return b(r) + " " + prueba::Hex(buffer, 4);
       },
       "false 01 02 03 04", 0},
      {"PideConfiguracionSincrofasoresP30",
       [&](PAR_EQ* e) {
         int32_t longitud = 33;
         uint8_t trama[8] = {};
         const bool r = PideConfiguracionSincrofasoresP30(s, e, 2, &longitud, trama);
         return b(r) + " " + std::to_string(longitud);
       },
       "false 33", 0},
      {"PideRelacionesTransformacionP30",
       [&](PAR_EQ* e) {
         // Starts at 5 and is expected at 0: this member clears the ratios before it finds out
         // that there is no object. The received flag keeps its 9, so the flag and the ratio have
         // to be judged separately.
         float ratios[1] = {5.0F};
         uint8_t recibido = 9;
         const bool r = PideRelacionesTransformacionP30(s, e, 1, nombres, ratios, &recibido);
         return b(r) + " " + std::to_string(static_cast<int>(ratios[0])) + " r" + std::to_string(recibido);
       },
       "false 0 r9", 0},  // the table out cleared
      {"PideDescriptoresOscilosP30",
       [&](PAR_EQ* e) {
         std::vector<DESCRIPTOR_OSCILO> lista(2);
         int32_t n = 2;
         const bool r = PideDescriptoresOscilosP30(s, e, "OSC_123", &lista, &n);
         return b(r) + " " + std::to_string(lista.size()) + " " + std::to_string(n);
       },
       "false 0 2", 0},  // the list cleared, the count left
      {"PideOsciloP30",
       [&](PAR_EQ* e) {
         FICHEROS_OSCILO f;
         f.cfg = {1};
         const bool r = PideOsciloP30(s, e, "OSC_123", DESCRIPTOR_OSCILO{}, &f, nullptr, 0, 50);
         return b(r) + " " + std::to_string(f.cfg.size());
       },
       "false 1", 0},
      {"PideDatosTabuladosP30",
       [&](PAR_EQ* e) {
         TABLA_DT tabla{};
         std::vector<reg_y_selec> filas_dt(1);
         const bool r = PideDatosTabuladosP30(s, e, &tabla, &filas_dt);
         return b(r) + " " + std::to_string(filas_dt.size());
       },
       "false 1", 0},
      {"ExisteDatoTabuladoP30", [&](PAR_EQ* e) { return b(ExisteDatoTabuladoP30(s, e, "DT_MAXIMETROS")); }, "false",
       0},
      {"ExisteElemDatoTabuladoP30",
       [&](PAR_EQ* e) { return b(ExisteElemDatoTabuladoP30(s, e, "DT_MAXIMETROS", "DT_HORA")); }, "false", 0},
      {"PideFaltasP30",
       [&](PAR_EQ* e) {
         // The address of the session is just a convenient pointer that is not null. It is never
         // read through as a record; the row checks that the member replaces it with null, so that
         // a caller cannot mistake an old pointer for a result.
         REGFALTA_LOCAL* array = reinterpret_cast<REGFALTA_LOCAL*>(&sesion_);
         int32_t n = 3;
         const bool r = PideFaltasP30(s, e, "FALTAS", PETICION_REGS{}, &array, &n);
         return registros(r, array, n);
       },
       "false none 3", 0},
      {"ObtenBitsSenialesP30",
       [&](PAR_EQ* e) {
         REGFALTA_LOCAL* array = reinterpret_cast<REGFALTA_LOCAL*>(&sesion_);
         int32_t n = 3;
         const bool r = ObtenBitsSenialesP30(s, e, "FALTAS", PETICION_REGS{}, &array, &n);
         return registros(r, array, n);
       },
       "false none 3", 0},
      {"PideHistoricosP30",
       [&](PAR_EQ* e) {
         REGHISTORICOS* array = reinterpret_cast<REGHISTORICOS*>(&sesion_);
         int32_t n = 3;
         PETICION_REGS peticion;
         const bool r = PideHistoricosP30(s, e, "HISTORICOS", &peticion, &array, &n, false);
         return registros(r, array, n);
       },
       "false none 3", 0},
      {"PideSucesosP30",
       [&](PAR_EQ* e) {
         REGSUCESOS* array = reinterpret_cast<REGSUCESOS*>(&sesion_);
         int32_t n = 3;
         const PETICION_REGS peticion;
         const bool r = PideSucesosP30(s, e, "SUCESOS", &peticion, &array, &n);
         return registros(r, array, n);
       },
       "false none 3", 0},
      {"ObtenTablaSucesosP30",
       [&](PAR_EQ* e) {
         REGSUCESOS* array = reinterpret_cast<REGSUCESOS*>(&sesion_);
         int32_t n = 3;
         const bool r = ObtenTablaSucesosP30(s, e, "SUCESOS", nullptr, &array, &n);
         return registros(r, array, n);
       },
       "false none 3", 0},
      {"BuscaConversionSucesoP30",
       [&](PAR_EQ* e) { return std::to_string(BuscaConversionSucesoP30(s, e, 1, 1, 0, 0)); }, "-1", 1},
      {"ObtenOrdenCamposP30",
       [&](PAR_EQ* e) {
         // A text that is neither empty nor a plausible field order, so both a clear and a write
         // would show in the row's result.
         std::string orden = "sin tocar";
         return b(ObtenOrdenCamposP30(e, "SUCESOS", &orden)) + " " + orden;
       },
       "false sin tocar", 0},
      {"AsignaLDP30",
       [&](PAR_EQ* e) {
         AsignaLDP30(s, e, nullptr);
         return std::string("-");
       },
       "-", 1},
      {"ObtenNombreAjusteP30",
       [&](PAR_EQ* e) {
         char texto[16] = "previo";
         return std::to_string(ObtenNombreAjusteP30(s, e, texto, sizeof texto, 257)) + " " + texto;
       },
       "0 previo", 1},
      {"ObtenTipoDatoAjusteP30",
       [&](PAR_EQ* e) {
         DESC_AJUSTE_P30 desc{};
         desc.conjunto = 3;
         return std::to_string(ObtenTipoDatoAjusteP30(s, e, &desc, "AJS1")) + " " + std::to_string(desc.conjunto);
       },
       "0 3", 1},
      {"ObtenTamanioAjusteP30",
       [&](PAR_EQ* e) {
         DESC_AJUSTE_P30 desc{};
         desc.conjunto = 3;
         int32_t posicion = -5;
         int32_t offset = -6;
         ObtenTamanioAjusteP30(s, e, &desc, &posicion, &offset, "AJS1");
         return std::to_string(desc.conjunto) + " " + std::to_string(posicion) + " " + std::to_string(offset);
       },
       "3 -5 -6", 1},
      {"ObtenOffsetAjusteP30",
       [&](PAR_EQ* e) {
         char texto[16] = "previo";
         return std::to_string(ObtenOffsetAjusteP30(s, e, texto, sizeof texto, "AJS1")) + " " + texto;
       },
       "0 previo", 1},
  };

  PAR_EQ sin_objeto;
  // Planted once before the loop and checked after it. If any row reported its refusal through the
  // last-error record, the final check would no longer find ERR_PETICIONFALTAS.
  ObtenErrorP30()->codigo = ERR_PETICIONFALTAS;
  // The cast gives both elements of the braced list the same type; with a bare nullptr the loop
  // could not deduce one. The whole table runs twice, once per kind of entry, and both runs must
  // give identical results.
  for (PAR_EQ* equipo : {static_cast<PAR_EQ*>(nullptr), &sin_objeto}) {
    for (const Fila& f : filas) {
      SCOPED_TRACE(std::string(f.miembro) + (equipo == nullptr ? " (no entry)" : " (no object)"));
      EXPECT_EQ(f.llama(equipo), f.esperado);
      const std::vector<std::string> cajas = TextosCajas();
      // Stopping at once is deliberate: with a wrong number of boxes the remaining rows would add
      // little beyond noise. The boxes are printed so that the unexpected text is visible.
      ASSERT_EQ(static_cast<int>(cajas.size()), f.avisos) << testing::PrintToString(cajas);
      for (const std::string& t : cajas) EXPECT_NE(t.find("FALSE"), std::string::npos) << t;
      // The list of boxes grows until it is cleared, so without this each row would also count the
      // boxes of the rows before it.
      host().Clear();
    }
  }
  EXPECT_EQ(sin_objeto.p_protocolo, nullptr);
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_PETICIONFALTAS);
}

// A connected object answers from its profile what needs no device, and
// the record members clear their count before asking.
TEST_F(ProtocoloP30, AConnectedObjectAnswersFromItsProfileAndClearsTheRecordCount) {
  ASSERT_TRUE(Abre(kPerfilMuestra));
  // Asking for zero settings succeeds once there is an object, although nothing is exchanged. The
  // table of the previous test has the same call giving false, so the result here depends on the
  // object and not on the empty list.
  EXPECT_TRUE(LeeAjustesP30(&sesion_, &equipo_, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(LeeAjustesOpcionalP30(&sesion_, &equipo_, 0, nullptr, nullptr, nullptr, nullptr));

  std::string orden;
  EXPECT_TRUE(ObtenOrdenCamposP30(&equipo_, "SUCESOS", &orden));
  EXPECT_EQ(orden, "PT,TT,TF,PP,PU");
  orden = "sin tocar";
  // An unknown record kind gives false and leaves the text alone, so a caller may preset a default
  // order and ignore the result.
  EXPECT_FALSE(ObtenOrdenCamposP30(&equipo_, "NO_EXISTE", &orden));
  EXPECT_EQ(orden, "sin tocar");

  // The sizes of settings of set 1, group 1: the name's 33 bytes, the
  // frequency's 4.
  EXPECT_EQ(BuscaConversionSucesoP30(&sesion_, &equipo_, 1, 1, 99, 1), 33);
  EXPECT_EQ(BuscaConversionSucesoP30(&sesion_, &equipo_, 1, 1, 0, 2), 4);
  // The answer -1 for an unknown setting is the same as the one given without an object. The two
  // differ in the message box: an entry without object causes one, an unknown setting does not.
  EXPECT_EQ(BuscaConversionSucesoP30(&sesion_, &equipo_, 9, 9, 0, 9), -1);

  // No selection: the device cannot be asked, and the count is 0.
  REGSUCESOS* sucesos = reinterpret_cast<REGSUCESOS*>(&sesion_);
  // Starts at 3 and must end at 0. Without an object the count keeps its 3, so a caller has to
  // look at the result or at the null array before trusting the count.
  int32_t n = 3;
  EXPECT_FALSE(PideSucesosP30(&sesion_, &equipo_, "SUCESOS", nullptr, &sucesos, &n));
  EXPECT_EQ(sucesos, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // An unknown setting is reported by the object itself.
  FijaAjusteInfoP30(&sesion_, &equipo_, "AJS1", 2, 2);
  // Two boxes come from one call. Just the second is checked, an assertion on the pointer to the
  // setting's record.
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u) << testing::PrintToString(cajas);
  EXPECT_NE(cajas[1].find("p_ajusteinfo != NULL"), std::string::npos);
  host().Clear();
}

// The device model goes to the protocol object once the session's user
// interface has built it; an entry without object is reported and keeps none.
TEST_F(ProtocoloP30, TheDeviceModelIsGivenToTheObjectOnly) {
  // The test owns the model and LiberaLD frees it when the body ends, which is before TearDown
  // closes the connection. The protocol object merely keeps the pointer, so closing it must
  // neither free nor read the model.
  std::unique_ptr<LOGICAL_DEVICE, void (*)(LOGICAL_DEVICE*)> modelo(CreaLD(), LiberaLD);
  LOGICAL_DEVICE* ld = modelo.get();
  // Both calls are made before any connection: first an entry without object, then no entry at
  // all. Each is reported with one failed assertion, hence the two boxes below, whereas DameLDP30
  // answers null without a box.
  AsignaLDP30(&sesion_, &equipo_, ld);
  AsignaLDP30(&sesion_, nullptr, ld);
  EXPECT_EQ(DameLDP30(&equipo_), nullptr);
  EXPECT_EQ(DameLDP30(nullptr), nullptr);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  for (const std::string& t : cajas) EXPECT_NE(t.find("FALSE"), std::string::npos) << t;
  host().Clear();

  ASSERT_TRUE(Abre(kPerfilMuestra));
  EXPECT_EQ(DameLDP30(&equipo_), nullptr);  // none at opening
  AsignaLDP30(&sesion_, &equipo_, ld);
  EXPECT_EQ(equipo_.p_protocolo->LD(), ld);
  EXPECT_EQ(DameLDP30(&equipo_), ld);
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace

namespace {

// Every profile shipped with the program and the two bench profiles open with
// their whole protocol part.
TEST_F(ProtocoloP30, EverySampleProfileOpensItsProtocolPart) {
  std::vector<std::string> perfiles;
  // This local name hides the fixture's dir() inside the test. Profiles are picked up by
  // extension, so a new .prp placed in the folder is tested without changing the code.
  const std::filesystem::path dir =
      std::filesystem::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == ".prp") perfiles.push_back(e.path().string());
  }
  perfiles.push_back(std::string(SETARA_DIR_DATOS) + "/bench/LPDF9900.prp");
  perfiles.push_back(std::string(SETARA_DIR_DATOS) + "/bench/LPDF9902.prp");
  // Directory iteration has no defined order; sorting makes the traces come out in the same order
  // on each run.
  std::sort(perfiles.begin(), perfiles.end());
  // Keeps the test from passing with next to nothing to check, for example when the profile folder
  // has lost most of its contents; the two bench profiles alone would not reach 8.
  ASSERT_GE(perfiles.size(), 8u);
  for (const std::string& p : perfiles) {
    SCOPED_TRACE(p);
    LimpiaErrorP30();
    ERROR_P30 error;
    // The first streamed call fills error and the following operands read it. This relies on <<
    // evaluating its operands from left to right, which C++17 guarantees. The message is built
    // just when the opening fails.
    ASSERT_TRUE(Abre(p)) << ObtenUltimoErrorP30(&error) << " " << error.texto << " valor " << error.valor << " "
                         << error.detalle[0] << "," << error.detalle[1] << "," << error.detalle[2];
    // Refers to tables inside the protocol object. The next Abre replaces that object, so the
    // reference is taken anew in each round.
    const TablasP30& t = equipo_.p_protocolo->tablas();
    EXPECT_GT(t.conjuntos.num, 0);
    EXPECT_GT(t.Ajustesequipo.num, 0);
    EXPECT_GE(t.estados.numEstados, 0);
    // Every setting can be found by its name.
    DEF_AJUSTE d;
    ASSERT_FALSE(t.Ajustesequipo.v.empty());
    EXPECT_TRUE(equipo_.p_protocolo->GetAjusteInfo(t.Ajustesequipo.v[0].NombreAjuste, &d, "prueba", 1));
    EXPECT_STREQ(d.NombreAjuste, t.Ajustesequipo.v[0].NombreAjuste);
    // Settings lie at the start of their own entry in unit 0, in the
    // model's size (a text one byte more); logic settings stay outside the sets
    // under an identifier the devices know, the input/output configurations
    // as raw bytes of one size on both sides.
    int32_t tam_estados = 0;
    for (const DEF_AJUSTE& a : t.Ajustesequipo.v) {
      SCOPED_TRACE(a.NombreAjuste);
      if (a.TipoAjuste == claves_p30::TPAJNORMAL) {
        EXPECT_EQ(a.n_unidad, 0);
        EXPECT_EQ(a.offset, 0);
        // A text takes one byte more on this side, so 16 bytes in the device become 17 here; other
        // types have equal sizes on both sides.
        EXPECT_EQ(a.tamanioajusteLocal, a.tamanioajusteRemoto + (a.IDTipoDatoLocal == ID_ASCII ? 1 : 0));
      } else {
        ASSERT_TRUE(a.TipoAjuste == claves_p30::TPAJLOGICA || a.TipoAjuste == claves_p30::TPAJLOGICACONAVISO);
        EXPECT_TRUE(a.idESL <= 3 || a.idESL == 17 || a.idESL == 22 || a.idESL == 33 || a.idESL >= 256) << a.idESL;
        // Digital inputs, digital outputs and LEDs are sent in the logic format, so their sizes
        // are not compared. For the remaining logic settings the bytes are passed as they are,
        // which requires equal sizes.
        if (a.IDTipoDatoLocal == ID_EDIG || a.IDTipoDatoLocal == ID_SDIG || a.IDTipoDatoLocal == ID_LEDS) {
          EXPECT_EQ(a.IDTipoDatoRemoto, ID_LOGICA);
        } else {
          EXPECT_EQ(a.IDTipoDatoRemoto, ID_BYTEARRAY);
          EXPECT_EQ(a.tamanioajusteLocal, a.tamanioajusteRemoto);
        }
      }
    }
    // One state element type a state element, in order, but for the places
    // of the device's own data that no item names (a sample's alarm word and
    // analog signal numbers); the active table's echo, one item of its own,
    // is read apart from the image.
    std::vector<const DEF_AJUSTE*> de_imagen;
    int ecos_tabla = 0;
    for (const DEF_AJUSTE& e : t.Estadosequipo.v) {
      if (e.TipoAjuste == claves_p30::TPESTABLA) {
        ++ecos_tabla;
        EXPECT_STREQ(e.NombreAjuste, "ECO_TABLA");
        EXPECT_EQ(e.IDTipoDatoRemoto, ID_UI8);
      } else {
        de_imagen.push_back(&e);
      }
    }
    EXPECT_EQ(ecos_tabla, 1);
    // Fewer items than places is allowed, since some places have no name. More would mean that two
    // items share a place.
    ASSERT_LE(de_imagen.size(), static_cast<size_t>(t.estados.numEstados));
    // Starting at -1 lets an item at place 0 pass. Because each order must be greater than the
    // last, 0, 1, 3 is accepted and leaves place 2 unnamed, while 0, 1, 1 fails.
    int32_t orden_anterior = -1;
    for (const DEF_AJUSTE* e : de_imagen) {
      SCOPED_TRACE(e->NombreAjuste);
      EXPECT_GT(e->n_Orden, orden_anterior);
      orden_anterior = e->n_Orden;
      // Has to stop the test before the order is used as an index two lines below.
      ASSERT_LT(e->n_Orden, t.estados.numEstados);
      EXPECT_EQ(e->offset, 0);
      EXPECT_EQ(t.estados.Tipodatos_est[static_cast<size_t>(e->n_Orden)].IDTipoDato, e->IDTipoDatoRemoto);
    }
    for (int32_t i = 0; i < t.estados.numEstados; ++i) {
      // Adds up the size of each place, named or not. The total is what the requested blocks
      // together must cover, so a block that is too short or asked for twice shows as a
      // difference.
      tam_estados += t.estados.Tipodatos_est[static_cast<size_t>(i)].tamanio_elem_est;
    }
    for (const BLOQUE_ESTADO_P30& b : t.bloques_estado) {
      EXPECT_TRUE(b.tipo_id == 127 || b.tipo_id == 225 || b.tipo_id == 227) << b.tipo_id;
    }
    // The state image is asked for whole, the state's elements in one
    // block (the status views' states of a sample in one of their own, INF
    // 4), the actions' echoes the state does not hold in another (INF 2), a
    // sample configuration's user states in a last one (INF 3).
    if (tam_estados > 0) {
      ASSERT_GE(t.bloques_estado.size(), 1u);
      ASSERT_LE(t.bloques_estado.size(), 4u);
      int32_t les = 0;
      for (const BLOQUE_ESTADO_P30& b : t.bloques_estado) les += b.les;
      EXPECT_EQ(les, tam_estados);
      EXPECT_EQ(t.bloques_estado[0].inf, 0);
      // k walks over the blocks after the first. With INF values 0, 4, 2, 3 it skips the 4,
      // matches 2 and 3 and ends at 4, the number of blocks. With 0, 3 it fails, because after the
      // optional 4 the next block has to be 2: a block with INF 3 is accepted just behind one with
      // INF 2.
      std::size_t k = 1;
      if (k < t.bloques_estado.size() && t.bloques_estado[k].inf == 4) ++k;
      if (k < t.bloques_estado.size()) {
        EXPECT_EQ(t.bloques_estado[k++].inf, 2);
      }
      if (k < t.bloques_estado.size()) {
        EXPECT_EQ(t.bloques_estado[k++].inf, 3);
      }
      EXPECT_EQ(k, t.bloques_estado.size());
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

namespace {

std::string TextoMuestra() {
  // Binary mode keeps the carriage returns, which the multi-line searches in the next tests rely
  // on. If the file cannot be opened the result is an empty string, and the searches then report
  // it.
  std::ifstream f(kPerfilMuestra, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Replaces the first match and leaves later ones. When the text is not there it reports a failure
// and returns the input unchanged; otherwise a sample that had been edited would make a case open
// an intact profile and fail for a confusing reason.
std::string Cambia(std::string texto, const std::string& de, const std::string& a) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), a);
  return texto;
}

// A part that breaks fails with the part's number; a keyword that a line
// survived fails the read at its end with its own code.
TEST_F(ProtocoloP30, ABrokenPartFailsWithItsNumberAndPosition) {
  const std::string muestra = TextoMuestra();
  struct Caso {
    const char* nombre;
    std::string texto;
    int codigo;
    int valor;
  };
  // The first two cases raise a declared count to 99999 while the lines stay as they are, so
  // reading runs out of lines and valor names the part: 6 for the device settings, 2 for the state
  // types. The other two damage a keyword and the closing marker. Their valor of 0 is not
  // compared, since the check below applies to format errors alone.
  const Caso casos[] = {
      {"more device settings than lines",
       Cambia(muestra, "# ajustes del equipo\r\n113", "# ajustes del equipo\r\n99999"), ERR_PERFIL_FORMATO_ERRONEO, 6},
      {"more state types than lines", Cambia(muestra, "# tipos de elementos de estado\r\n56",
                                             "# tipos de elementos de estado\r\n99999"),
       ERR_PERFIL_FORMATO_ERRONEO, 2},
      {"unknown conversion keyword", Cambia(muestra, "0x0000,NULL,\"\"", "0x0000,NOEXISTE,\"\""),
       ERR_FUNCION_CONVERSION_NO_ENCONTRADA, 0},
      {"closing marker gone", Cambia(muestra, "[}PROCOME30]", "[}PROCOMEXX]"),
       ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LimpiaErrorP30();
    EXPECT_FALSE(Abre(Perfil(c.texto)));
    EXPECT_EQ(equipo_.p_protocolo, nullptr);
    ERROR_P30 error;
    EXPECT_EQ(ObtenUltimoErrorP30(&error), c.codigo) << error.texto;
    EXPECT_EQ(error.hay_error, 1);
    if (c.codigo == ERR_PERFIL_FORMATO_ERRONEO) {
      EXPECT_EQ(error.valor, c.valor);
      EXPECT_EQ(std::string(error.texto).rfind("ERR_PERFIL_FORMATO_ERRONEO, (Lin=", 0), 0u) << error.texto;
    }
    // The text of this error begins with the offending keyword itself, which lets whoever reads it
    // search the profile for that word.
    if (c.codigo == ERR_FUNCION_CONVERSION_NO_ENCONTRADA) {
      EXPECT_EQ(std::string(error.texto).rfind("NOEXISTE", 0), 0u) << error.texto;
    }
  }
}

// A protocol part cut anywhere opens or fails with a profile code; once its
// closing marker is gone the part is not found.
TEST_F(ProtocoloP30, AProfileCutAnywhereFailsCleanly) {
  const std::string muestra = TextoMuestra();
  const std::size_t inicio = muestra.find("[{PROCOME30]");
  const std::size_t cierre = muestra.find("[}PROCOME30]");
  ASSERT_NE(cierre, std::string::npos);
  // Cuts at steps of 331 characters instead of at each one, since every round writes and opens a
  // file. The first cut falls right before the opening marker, so even that marker is absent then.
  for (std::size_t corte = inicio; corte < muestra.size(); corte += 331) {
    SCOPED_TRACE(corte);
    LimpiaErrorP30();
    const bool abierto = Abre(Perfil(muestra.substr(0, corte)));
    const int codigo = ObtenUltimoErrorP30(nullptr);
    // The marker has 12 characters, so the section can be found once the cut lies at least 12 past
    // its start. A cut in the middle of the marker still counts as not found. Beyond that point
    // the text may open or fail on format, and nothing else.
    if (corte < cierre + std::strlen("[}PROCOME30]")) {
      EXPECT_FALSE(abierto);
      EXPECT_EQ(codigo, ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA);
    } else if (!abierto) {
      EXPECT_EQ(codigo, ERR_PERFIL_FORMATO_ERRONEO);
    }
  }
  // Inside the part: the lines of the part itself cut short (up to the
  // oscillography kinds, whose end may be any line).
  const std::string fin = muestra.substr(cierre);
  const std::size_t oscilos = muestra.find("# oscilos", inicio);
  ASSERT_NE(oscilos, std::string::npos);
  // Here the closing marker and the rest of the file are put back after each cut, so the section
  // is found and the failure has to come from reading its parts. The added line end keeps a half
  // line from joining the marker.
  for (std::size_t corte = inicio + 40; corte < oscilos; corte += 211) {
    SCOPED_TRACE(corte);
    LimpiaErrorP30();
    EXPECT_FALSE(Abre(Perfil(muestra.substr(0, corte) + "\r\n" + fin)));
    const int codigo = ObtenUltimoErrorP30(nullptr);
    // Which code comes out depends on where the cut falls: a shortened list gives the format
    // error, while a line cut inside a keyword can leave a data type or a conversion that is not
    // known.
    EXPECT_TRUE(codigo == ERR_PERFIL_FORMATO_ERRONEO || codigo == ERR_TIPODATODESCONOCIDO ||
                codigo == ERR_FUNCION_CONVERSION_NO_ENCONTRADA)
        << codigo;
  }
  host().Clear();
}

TEST_F(ProtocoloP30, GetAjusteInfoFindsEveryKindByNameAndReportsAnUnknownOne) {
  ASSERT_TRUE(Abre(kPerfilMuestra));
  const CProtocoloP30& p = *equipo_.p_protocolo;
  const TablasP30& t = p.tablas();
  for (const TablaP30<DEF_AJUSTE>* tabla : {&t.Ajustesequipo, &t.Estadosequipo, &t.Ordenesequipo, &t.Sucesosequipo}) {
    ASSERT_FALSE(tabla->v.empty());
    // The last item of each table is used, so the lookup has to go through all four tables and
    // reach their ends.
    const DEF_AJUSTE& ultimo = tabla->v.back();
    DEF_AJUSTE d;
    ASSERT_TRUE(p.GetAjusteInfo(ultimo.NombreAjuste, &d, "f.cpp", 3)) << ultimo.NombreAjuste;
    EXPECT_EQ(d.TipoAjuste, ultimo.TipoAjuste);
  }
  // The marker 77 shows that a failed lookup sets the code and the text but does not touch valor.
  // A reader of the record must not take valor as belonging to this error.
  ObtenErrorP30()->valor = 77;
  DEF_AJUSTE d;
  d.offset = 1234;
  EXPECT_FALSE(p.GetAjusteInfo("NO_EXISTE", &d, "fuente.cpp", 42));
  // On failure the caller's record is left as it was, so a previous description stays in it and
  // the result has to be checked before use.
  EXPECT_EQ(d.offset, 1234);
  ERROR_P30 error;
  EXPECT_EQ(ObtenUltimoErrorP30(&error), ERR_AJUSTE_PEDIDO_NO_ENCONTRADO);
  EXPECT_EQ(error.valor, 77);
  EXPECT_EQ(std::string(error.texto).rfind("NO_EXISTE, (Lin=", 0), 0u) << error.texto;
  ASSERT_EQ(TextosCajas().size(), 1u);
  // The file and line are the ones passed in by the caller and not those of the lookup, so the box
  // points at the code that asked for the wrong name.
  EXPECT_EQ(TextosCajas()[0], "GetAjusteInfo falla: NO_EXISTE\nFile=fuente.cpp, Line=42");
  host().Clear();

  // An object that was never opened has no tables to search. It answers with a connection error,
  // which tells this case apart from a name the profile lacks.
  CProtocoloP30 sin_abrir;
  EXPECT_FALSE(sin_abrir.GetAjusteInfo("X", &d, "f", 1));
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_NOCONEXION);
}

}  // namespace

namespace {

TEST(DescripcionAjusteP30, DeviceTypeTexts) {
  const struct {
    int32_t tipo;
    int32_t tam;
    const char* texto;
  } casos[] = {{ID_BOL, 1, "BOL"},
               {ID_UI8, 1, "UI8"},
               {ID_UI16, 2, "UI16"},
               {ID_R32IEEESTD754, 4, "R32IEESTD754"},
               {ID_BSARRAY, 2, "BS16ARRAY"},
               {ID_OS8ASCII, 33, "OS833ASCII"},
               {ID_CP24HMS, 3, "ID_CP24HMS"},
               {ID_UI32, 4, "¿18?"},
               {ID_BYTEARRAY, 8, "¿16?"},
               {-1, -1, "¿-1?"}};
  for (const auto& c : casos) EXPECT_EQ(TextoTipoDatoRemoto(c.tipo, c.tam), c.texto) << c.tipo;
}

AJUSTE_PR3 EntradaPR3(uint8_t conjunto, int32_t tabla, uint8_t grupo, uint8_t unidad, int32_t orden, int32_t offset,
                      const char* nombre) {
  AJUSTE_PR3 e;
  e.tabla = tabla;
  e.info.n_conjunto = conjunto;
  e.info.n_grupo = grupo;
  e.info.n_unidad = unidad;
  e.info.n_Orden = orden;
  e.info.offset = offset;
  // Bounded by the size of the field, so a long name would be cut and still end in a terminator.
  std::snprintf(e.info.NombreAjuste, sizeof e.info.NombreAjuste, "%s", nombre);
  return e;
}

TEST(DescripcionAjusteP30, SettingsTextOrder) {
  // Each pair: a strictly before b. The set outranks the table, the table
  // the group, and so on down to the name; order and offset compare
  // unsigned, the table number signed.
  const struct {
    const char* caso;
    AJUSTE_PR3 a;
    AJUSTE_PR3 b;
  } casos[] = {
      {"set first", EntradaPR3(1, 9, 9, 9, 9, 9, "Z"), EntradaPR3(2, 0, 0, 0, 0, 0, "A")},
      {"then table", EntradaPR3(1, 1, 9, 9, 9, 9, "Z"), EntradaPR3(1, 2, 0, 0, 0, 0, "A")},
      {"table signed", EntradaPR3(1, -1, 9, 9, 9, 9, "Z"), EntradaPR3(1, 0, 0, 0, 0, 0, "A")},
      {"then group", EntradaPR3(1, 1, 1, 9, 9, 9, "Z"), EntradaPR3(1, 1, 2, 0, 0, 0, "A")},
      {"then unit", EntradaPR3(1, 1, 1, 1, 9, 9, "Z"), EntradaPR3(1, 1, 1, 2, 0, 0, "A")},
      {"then order", EntradaPR3(1, 1, 1, 1, 1, 9, "Z"), EntradaPR3(1, 1, 1, 1, 2, 0, "A")},
      {"order unsigned", EntradaPR3(1, 1, 1, 1, 5, 9, "Z"), EntradaPR3(1, 1, 1, 1, -1, 0, "A")},
      {"then offset", EntradaPR3(1, 1, 1, 1, 1, 1, "Z"), EntradaPR3(1, 1, 1, 1, 1, 2, "A")},
      {"offset unsigned", EntradaPR3(1, 1, 1, 1, 1, 0x7FFFFFFF, "Z"),
       EntradaPR3(1, 1, 1, 1, 1, static_cast<int32_t>(0xCDCDCDCDu), "A")},
      {"then name", EntradaPR3(1, 1, 1, 1, 1, 1, "AB"), EntradaPR3(1, 1, 1, 1, 1, 1, "AC")},
      {"prefix of a name", EntradaPR3(1, 1, 1, 1, 1, 1, "AB"), EntradaPR3(1, 1, 1, 1, 1, 1, "ABC")},
      {"name bytes unsigned", EntradaPR3(1, 1, 1, 1, 1, 1, "Z"), EntradaPR3(1, 1, 1, 1, 1, 1, "\xC3\x91")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // The three checks are what std::sort demands of a comparison: one direction holds, the
    // reverse does not, and an entry never precedes itself. Breaking them makes the sort's
    // behaviour undefined.
    EXPECT_TRUE(PrecedeAjustePR3(c.a, c.b));
    EXPECT_FALSE(PrecedeAjustePR3(c.b, c.a));
    EXPECT_FALSE(PrecedeAjustePR3(c.a, c.a));
  }
}

// The descriptions of every item of every sample profile agree with the
// item's record; unknown names are shown and leave the outputs.
TEST_F(ProtocoloP30, EveryItemOfTheSampleProfilesIsDescribed) {
  std::vector<std::string> perfiles;
  const std::filesystem::path dir =
      std::filesystem::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == ".prp") perfiles.push_back(e.path().string());
  }
  std::sort(perfiles.begin(), perfiles.end());
  for (const std::string& perfil : perfiles) {
    SCOPED_TRACE(perfil);
    ASSERT_TRUE(Abre(perfil));
    const CProtocoloP30& p = *equipo_.p_protocolo;
    const TablasP30& t = p.tablas();
    std::vector<AJUSTE_PR3> entradas;
    for (const TablaP30<DEF_AJUSTE>* tabla : {&t.Ajustesequipo, &t.Estadosequipo, &t.Ordenesequipo}) {
      for (const DEF_AJUSTE& item : tabla->v) {
        DEF_AJUSTE d;
        ASSERT_TRUE(p.GetAjusteInfo(item.NombreAjuste, &d, "f", 1));
        if (d.IDTipoDatoRemoto == ID_CPiSuc) continue;  // its own test below
        // Starts zeroed because it is later compared byte by byte with a second description,
        // unused ends of the text fields included. Without equal starting bytes two correct
        // descriptions could differ.
        DESC_AJUSTE_P30 desc{};
        ASSERT_EQ(ObtenTipoDatoAjusteP30(&sesion_, &equipo_, &desc, item.NombreAjuste), 1) << item.NombreAjuste;
        EXPECT_EQ(desc.conjunto, d.n_conjunto);
        EXPECT_EQ(desc.grupo, d.n_grupo);
        EXPECT_EQ(desc.unidad, d.n_unidad);
        // The description keeps one byte of the order, so an order of -1 is seen as 255 and 0x1234
        // as 0x34. Whoever needs the full order has to take it from the item's record.
        EXPECT_EQ(desc.orden, static_cast<uint8_t>(d.n_Orden));
        EXPECT_EQ(desc.IDTipoDatoLocal, d.IDTipoDatoLocal);
        EXPECT_EQ(desc.IDTipoDatoRemoto, d.IDTipoDatoRemoto);
        EXPECT_EQ(desc.texto, TextoTipoDatoRemoto(d.IDTipoDatoRemoto, d.tamanioajusteRemoto));
        EXPECT_EQ(desc.n_suceso, -1);
        EXPECT_STREQ(desc.texto_suceso, "");
        EXPECT_EQ(desc.tamanio_remoto, d.tamanioajusteRemoto);
        EXPECT_EQ(desc.offset, d.offset);
        EXPECT_STREQ(desc.parametros, d.Parametros);

        char texto[16] = "previo";
        ASSERT_EQ(ObtenOffsetAjusteP30(&sesion_, &equipo_, texto, sizeof texto, item.NombreAjuste), 1);
        char esperado[32];
        // At least four hex digits are written: an offset of 16390 gives "Offset=4006". A negative
        // offset takes eight, which makes 15 characters and a terminator and exactly fills the 16
        // bytes of texto.
        std::snprintf(esperado, sizeof esperado, "Offset=%04x", static_cast<unsigned>(d.offset));
        EXPECT_STREQ(texto, esperado);

        // The byte position: the state element types before the order.
        int32_t posicion = -5;
        int32_t offset = -6;
        DESC_AJUSTE_P30 desc2{};
        ObtenTamanioAjusteP30(&sesion_, &equipo_, &desc2, &posicion, &offset, item.NombreAjuste);
        int32_t suma = 0;
        // With element sizes 1, 2 and 4, an item of order 2 lies at byte 3. The second condition
        // is needed because the sum is formed for settings and orders too, whose order may go past
        // the number of state elements; a negative order sums to 0.
        for (int32_t i = 0; i < d.n_Orden && i < static_cast<int32_t>(t.estados.Tipodatos_est.size()); ++i) {
          suma += t.estados.Tipodatos_est[static_cast<std::size_t>(i)].tamanio_elem_est;
        }
        EXPECT_EQ(posicion, suma);
        EXPECT_EQ(offset, d.offset);
        // Two different functions must describe the same item identically, so a field added to the
        // description has to be filled on both paths.
        EXPECT_EQ(std::memcmp(&desc, &desc2, sizeof desc), 0);

        AJUSTE_PR3 e = p.DameAjustePR3(item.NombreAjuste);
        EXPECT_EQ(e.prefijo, 0);
        EXPECT_STREQ(e.info.NombreAjuste, d.NombreAjuste);
        if (d.TipoAjuste == claves_p30::TPAJLOGICA || d.TipoAjuste == claves_p30::TPAJLOGICACONAVISO) {
          // Logic settings get set, group and unit 0 and carry their idESL in the place of the
          // order. With the set as first sorting key, they come before settings of set 1 and
          // above, ordered among themselves by idESL.
          EXPECT_EQ(e.tabla, 0);
          EXPECT_EQ(e.info.n_conjunto, 0);
          EXPECT_EQ(e.info.n_grupo, 0);
          EXPECT_EQ(e.info.n_unidad, 0);
          EXPECT_EQ(e.info.n_Orden, d.idESL);
        } else {
          EXPECT_EQ(e.tabla, 0);
          EXPECT_EQ(e.info.n_conjunto, d.n_conjunto);
          EXPECT_EQ(e.info.n_Orden, d.n_Orden);
          // With the table prefix the same item, its table the digit.
          const AJUSTE_PR3 con = p.DameAjustePR3((std::string("SG3\\") + item.NombreAjuste).c_str());
          EXPECT_EQ(con.prefijo, 1);
          EXPECT_EQ(con.tabla, 3);
          EXPECT_STREQ(con.info.NombreAjuste, d.NombreAjuste);
        }
        entradas.push_back(e);
      }
    }
    // The order sorts a whole profile without breaking its rule.
    std::sort(entradas.begin(), entradas.end(), PrecedeAjustePR3);
    // The entries come from several tables of real profiles, so this also tries combinations that
    // the hand-written pairs above do not contain.
    EXPECT_TRUE(std::is_sorted(entradas.begin(), entradas.end(), PrecedeAjustePR3));

    // A bit state's name by its offset: the first of the table.
    for (const DEF_AJUSTE& item : t.Estadosequipo.v) {
      if (item.IDTipoDatoLocal != ID_BIT) continue;
      // Never stays null, since the item being examined has the right type and offset itself.
      // Several bit states may share an offset, and then the answer is the first one in table
      // order, not necessarily this item.
      const DEF_AJUSTE* primero = nullptr;
      for (const DEF_AJUSTE& o : t.Estadosequipo.v) {
        if (o.IDTipoDatoLocal == ID_BIT && o.offset == item.offset) {
          primero = &o;
          break;
        }
      }
      char nombre[600] = "previo";
      ASSERT_EQ(ObtenNombreAjusteP30(&sesion_, &equipo_, nombre, sizeof nombre, item.offset), 1);
      EXPECT_STREQ(nombre, primero->NombreAjuste);
      // A short text is cut within its room.
      char corto[4] = "xyz";
      ASSERT_TRUE(p.ObtenNombreAjuste(corto, sizeof corto, item.offset));
      EXPECT_EQ(std::string(corto), std::string(primero->NombreAjuste).substr(0, 3));
    }
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(ProtocoloP30, UnknownNamesAreShownAndLeaveTheOutputs) {
  ASSERT_TRUE(Abre(kPerfilMuestra));
  const CProtocoloP30& p = *equipo_.p_protocolo;
  DESC_AJUSTE_P30 desc{};
  desc.conjunto = 7;
  EXPECT_EQ(ObtenTipoDatoAjusteP30(&sesion_, &equipo_, &desc, "NO_EXISTE"), 0);
  EXPECT_EQ(desc.conjunto, 7);
  int32_t posicion = -5;
  int32_t offset = -6;
  ObtenTamanioAjusteP30(&sesion_, &equipo_, &desc, &posicion, &offset, "NO_EXISTE");
  EXPECT_EQ(posicion, -5);
  EXPECT_EQ(offset, -6);
  EXPECT_EQ(desc.conjunto, 7);
  char texto[16] = "previo";
  EXPECT_EQ(ObtenOffsetAjusteP30(&sesion_, &equipo_, texto, sizeof texto, "NO_EXISTE"), 0);
  EXPECT_STREQ(texto, "previo");
  // The prefix is recognised before the name is looked up, so prefijo is 1 although the item is
  // unknown. The table comes back as -1 and not as the 2 of the prefix, which marks the entry as
  // not found.
  const AJUSTE_PR3 e = p.DameAjustePR3("SG2\\NO_EXISTE");
  EXPECT_EQ(e.prefijo, 1);
  EXPECT_EQ(e.tabla, -1);
  const std::vector<std::string> cajas = TextosCajas();
  // One box for each of the four calls with the unknown name: type, size, offset and settings
  // entry. The text names NO_EXISTE without "SG2\", so the prefix was removed before the search.
  ASSERT_EQ(cajas.size(), 4u);
  for (const std::string& c : cajas) EXPECT_EQ(c.rfind("GetAjusteInfo falla: NO_EXISTE\n", 0), 0u) << c;
  EXPECT_EQ(ObtenUltimoErrorP30(nullptr), ERR_AJUSTE_PEDIDO_NO_ENCONTRADO);
  host().Clear();

  // No bit state with that offset: the text stays.
  EXPECT_EQ(ObtenNombreAjusteP30(&sesion_, &equipo_, texto, sizeof texto, -12345), 0);
  EXPECT_STREQ(texto, "previo");
  EXPECT_TRUE(TextosCajas().empty());
}

// Descriptions built from records: the event of an event-enabling setting,
// the parameter text of an item without place, the order in the state data
// past the types' table, and texts that fill their room.
TEST_F(ProtocoloP30, DescriptionsOfEventSettingsAndItemsWithoutPlace) {
  std::unique_ptr<LOGICAL_DEVICE, void (*)(LOGICAL_DEVICE*)> modelo(CreaLD(), LiberaLD);
  ASSERT_TRUE(Abre(kPerfilMuestra));
  AsignaLDP30(&sesion_, &equipo_, modelo.get());
  const CProtocoloP30& p = *equipo_.p_protocolo;
  const TablasP30& t = p.tablas();
  ASSERT_FALSE(t.conversion_sucesos.v.empty());
  // Any entry of the conversion table would do; its register and bit are copied into the setting
  // below so that the search is sure to find an event.
  const CONVERSION_SUCESO& suceso = t.conversion_sucesos.v.back();

  DEF_AJUSTE cpisuc;
  std::snprintf(cpisuc.NombreAjuste, sizeof cpisuc.NombreAjuste, "%s", "HAB_SUC");
  cpisuc.IDTipoDatoLocal = ID_BIT;
  cpisuc.IDTipoDatoRemoto = ID_CPiSuc;
  cpisuc.tamanioajusteRemoto = 1;
  cpisuc.num_reg = suceso.num_reg;
  cpisuc.ind_bit = suceso.bit;
  cpisuc.n_Orden = 0x1234;
  // An item whose offset has this value counts as having no place. Its parameter text is then not
  // read at all and "[No procede]" is shown instead, which is why the unterminated buffer filled
  // below does not matter in the first call.
  cpisuc.offset = static_cast<int32_t>(0xCDCDCDCDu);
  std::memset(cpisuc.Parametros, 'P', sizeof cpisuc.Parametros);  // no terminator: the place decides
  DESC_AJUSTE_P30 desc{};
  p.DescribeAjuste(cpisuc, cpisuc.NombreAjuste, &desc);
  EXPECT_EQ(desc.n_suceso, suceso.n_suceso);
  EXPECT_EQ(desc.texto_suceso, DameTextoSucesoLD(modelo.get(), suceso.n_suceso));
  EXPECT_EQ(desc.orden, 0x34);
  EXPECT_STREQ(desc.texto, "¿8?");
  EXPECT_STREQ(desc.parametros, "[No procede]");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A parameter text that fills its room is cut within the description's.
  cpisuc.offset = 3;
  p.DescribeAjuste(cpisuc, cpisuc.NombreAjuste, &desc);
  EXPECT_EQ(std::strlen(desc.parametros), sizeof desc.parametros - 1);

  // An event bit the table lacks, and a register on a plain setting, are
  // reported.
  cpisuc.num_reg = 999999;
  p.DescribeAjuste(cpisuc, cpisuc.NombreAjuste, &desc);
  EXPECT_EQ(desc.n_suceso, -1);
  EXPECT_STREQ(desc.texto_suceso, "");
  DEF_AJUSTE normal = cpisuc;
  normal.IDTipoDatoRemoto = ID_UI8;
  p.DescribeAjuste(normal, normal.NombreAjuste, &desc);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 3u) << testing::PrintToString(cajas);
  EXPECT_NE(cajas[0].find("res == true"), std::string::npos);
  EXPECT_NE(cajas[1].find("ajusteinfo.num_reg == -1"), std::string::npos);
  EXPECT_NE(cajas[2].find("ajusteinfo.ind_bit == -1"), std::string::npos);
  host().Clear();

  // Orders past the state types count all of them; none before 0.
  int32_t total = 0;
  for (const TIPODATO_EST& e : t.estados.Tipodatos_est) total += e.tamanio_elem_est;
  const int32_t n = static_cast<int32_t>(t.estados.Tipodatos_est.size());
  // The position is the sum of the sizes before the given order. Order 0 therefore gives 0, and an
  // order equal to the number of elements already gives the full size, as does any larger one.
  EXPECT_EQ(p.PosicionElementoEstado(-3), 0);
  EXPECT_EQ(p.PosicionElementoEstado(0), 0);
  EXPECT_EQ(p.PosicionElementoEstado(n), total);
  EXPECT_EQ(p.PosicionElementoEstado(n + 1000), total);

  // The offset text within a short room.
  ASSERT_FALSE(t.Ajustesequipo.v.empty());
  // Five bytes hold "Offs" and the terminator, so the call cuts "Offset=" and still returns true.
  char corto[5] = "xxxx";
  ASSERT_TRUE(p.ObtenOffsetAjuste(corto, sizeof corto, t.Ajustesequipo.v[0].NombreAjuste));
  EXPECT_STREQ(corto, "Offs");
}

}  // namespace

namespace {

// The test profile and configuration of data/pruebas hold every form the
// protocol part knows; each one is read into its table.
TEST_F(ProtocoloP30, EveryFormOfTheProtocolPartAndItsConfigurationIsRead) {
  const std::string pruebas = std::string(SETARA_DIR_DATOS) + "/pruebas/";
  // Must happen before Abre, which reads the profile and the configuration in one go.
  std::snprintf(equipo_.path_cfp, sizeof equipo_.path_cfp, "%s", (pruebas + "cfg_protocolo_p30.cfp").c_str());
  ERROR_P30 error;
  ASSERT_TRUE(Abre(pruebas + "perfil_protocolo_p30.prp"))
      << ObtenUltimoErrorP30(&error) << " " << error.texto << " valor " << error.valor << " " << error.detalle[0]
      << "," << error.detalle[1] << "," << error.detalle[2];
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const CProtocoloP30& p = *equipo_.p_protocolo;
  const TablasP30& t = p.tablas();
  // Returns the item by value, so a name that is not found is reported here and the test goes on
  // with a default record; the comparisons that follow may then fail as a consequence.
  auto item = [&](const char* nombre) {
    DEF_AJUSTE d;
    EXPECT_TRUE(p.GetAjusteInfo(nombre, &d, "prueba", 1)) << nombre;
    return d;
  };

  // Sets: the configuration's set 1 repeats the profile's and is skipped.
  ASSERT_EQ(t.conjuntos.num, 3);
  EXPECT_EQ(t.conjuntos.v[0].n_conjunto, 1);
  EXPECT_EQ(t.conjuntos.v[1].n_conjunto, 129);
  EXPECT_EQ(t.conjuntos.v[2].n_conjunto, 3);
  ASSERT_EQ(t.conjuntos.v[0].grupoUnidad.size(), 1u);
  EXPECT_EQ(t.conjuntos.v[0].grupoUnidad[0].numAjustes, 16);
  // The two event-enabling settings make 2 x 41 = 82 of the 144 bytes, which leaves 62 for the
  // other 14 settings. The third set has none of them, so its length is the plain sum 1 + 4 + 1 +
  // 2 = 8.
  EXPECT_EQ(t.conjuntos.v[0].grupoUnidad[0].long_g_u, 144);  // two event-enabling settings count 41 each
  EXPECT_EQ(t.conjuntos.v[0].grupoUnidad[0].Ajuste[0].IDTipoDato, ID_UI16);
  EXPECT_EQ(t.conjuntos.v[1].grupoUnidad[0].long_g_u, 41);
  EXPECT_EQ(t.conjuntos.v[2].grupoUnidad[0].long_g_u, 1 + 4 + 1 + 2);

  // State types: three of the profile, one of the configuration, two added
  // by a new state key; the reserve is twice the listed ones.
  EXPECT_EQ(t.estados.numEstados, 6);
  // The listed types are 3 + 1 = 4, so the reserve is 8. The two types added by the new key take
  // indices 4 and 5 and still fit within it.
  EXPECT_EQ(t.estados.reservados, 8);
  EXPECT_EQ(t.estados.Tipodatos_est[3].IDTipoDato, ID_CP56TIME2A);
  EXPECT_EQ(t.estados.Tipodatos_est[4].IDTipoDato, ID_UI16);
  EXPECT_EQ(t.estados.Tipodatos_est[5].IDTipoDato, ID_BOL);

  ASSERT_EQ(t.magnitudes.num, 2);
  EXPECT_EQ(t.magnitudes.v[0].n_magnitud, 200);
  EXPECT_EQ(t.magnitudes.v[0].TipoConversion, 2);
  // The parameters of the conversion stay as text in the table.
  EXPECT_STREQ(t.magnitudes.v[0].texto, "10,0.5");
  EXPECT_EQ(t.magnitudes.v[1].IDTipoDatoLocal, ID_INT);

  // Record forms: every field keyword, the configuration's event form last.
  EXPECT_EQ(t.campos_sucesos.num, 8);
  EXPECT_EQ(t.campos_sucesos.v.back().n_formato, 2);
  EXPECT_EQ(t.campos_historicos.num, 3);
  EXPECT_EQ(t.campos_historicos.v[2].magnitud[3], 8);
  EXPECT_EQ(t.campos_faltas.num, 9);
  for (const auto* campos : {&t.campos_sucesos, &t.campos_faltas}) {
    for (const CAMPO_REGISTRO& c : campos->v) EXPECT_GE(c.campo, 0);
  }
  for (const CAMPO_HISTORICO& c : t.campos_historicos.v) EXPECT_GE(c.campo, 0);
  ASSERT_EQ(t.unidades_faltas.num, 2);
  EXPECT_EQ(t.unidades_faltas.v[1].n_formato, 3);
  EXPECT_EQ(t.unidades_faltas.v[1].bit, 5);
  EXPECT_EQ(t.unidades_faltas.v[1].n_unidad, 17);

  // Event-enabling settings: by register number, and by the register's
  // ordinal in the first zone (set up to 128) and the second (set 129).
  ASSERT_EQ(t.conversion_sucesos.num, 6);
  const auto& conv = t.conversion_sucesos.v;
  // Each entry ties an event's register and bit to the set and order of a setting that enables it.
  // Entries 1 and 2 point to orders 14 and 2 of set 1, and entry 4 to set 129, while entries 0 and
  // 3 hold set 0.
  EXPECT_EQ(conv[2].n_conjunto, 1);
  EXPECT_EQ(conv[2].n_orden, 2);
  EXPECT_EQ(conv[1].n_conjunto, 1);
  EXPECT_EQ(conv[1].n_orden, 14);
  EXPECT_EQ(conv[4].n_conjunto, 129);
  EXPECT_EQ(conv[0].n_conjunto, 0);
  EXPECT_EQ(conv[3].n_conjunto, 0);
  EXPECT_EQ(conv[5].num_reg, 12);
  EXPECT_EQ(item("HAB_SUC_REGISTRO").num_reg, 11);
  // Settings given by ordinal have it replaced by the real register number while reading, 10 in
  // the first zone and 32001 in the second. Later code can thus search by register alone. A
  // setting that enables no event keeps -1, the value DescribeAjuste insists on for such items.
  EXPECT_EQ(item("HAB_SUC_ORDINAL").num_reg, 10);
  EXPECT_EQ(item("HAB_SUC_ORDINAL").ind_bit, 1);
  EXPECT_EQ(item("HAB_SUC_ZONA2").num_reg, 32001);
  EXPECT_EQ(item("AJ_UI16").num_reg, -1);

  // Settings: a float shown as text, logic items, configuration addresses
  // (first signal 16385; a high block of 4 x 4 bytes, or 2048).
  EXPECT_EQ(t.Ajustesequipo.num, 24);
  const DEF_AJUSTE texto = item("AJ_TEXTO");
  EXPECT_EQ(texto.IDTipoDatoLocal, ID_ASCII);
  EXPECT_EQ(texto.tamanioajusteLocal, 17);
  const DEF_AJUSTE logica = item("LOG_SDIG");
  EXPECT_EQ(logica.TipoAjuste, claves_p30::TPAJLOGICACONAVISO);
  EXPECT_EQ(logica.idESL, 17);
  // Logic settings lie outside the sets, so set and order hold 255 and -1, and idESL is what
  // identifies them.
  EXPECT_EQ(logica.n_conjunto, 255);
  EXPECT_EQ(logica.n_Orden, -1);
  EXPECT_EQ(item("CFG_SUC_BAJA").offset, 16385 + 5);
  // The high block starts 4 x 4 = 16 above the low one, so the address is 16 + 16385 + 16 = 16417.
  // The low one above is 16385 + 5 = 16390.
  EXPECT_EQ(item("CFG_SUC_ALTA").offset, 16 + 16385 + 16);
  // The list begins with its count, 2, followed by one address in each block: 0x4002 is 16386, or
  // 16385 + 1, and 0x4802 is the same address plus 2048.
  EXPECT_STREQ(item("CFG_SUC_LISTA").Parametros, "2,0x4002,0x4802");
  EXPECT_EQ(item("CFG_OTRO").offset, 0x8005);

  // States: INFOP30 keeps the first index of a key; configuration states by
  // a new key, the same key again, a profile key and a signal number.
  EXPECT_EQ(t.Estadosequipo.num, 8);
  EXPECT_EQ(t.mapa_estados.at(0x100).second, 0);
  // Index 4 is the first of the two types that the new key added. The second item with that key
  // must give 4 again, since a repeated key refers to the existing place and adds none.
  // CFG_EST_INFO uses a key of the profile and so lands on place 1.
  EXPECT_EQ(item("CFG_EST_CLAVE").n_Orden, 4);
  EXPECT_EQ(item("CFG_EST_CLAVE_OTRA").n_Orden, 4);
  EXPECT_EQ(item("CFG_EST_INFO").n_Orden, 1);
  EXPECT_EQ(item("CFG_EST_SENIAL").offset, 16385 + 3);
  ASSERT_EQ(t.bloques_estado.size(), 3u);
  EXPECT_EQ(t.bloques_estado[0].tipo_id, 225);
  EXPECT_EQ(t.bloques_estado[1].tipo_id, 127);
  EXPECT_EQ(t.bloques_estado[2].tipo_id, 227);

  // Orders, record kinds with and without options, oscillography kinds.
  EXPECT_EQ(t.Ordenesequipo.num, 4);
  EXPECT_EQ(item("CFG_ORDEN").n_Orden, 1);
  EXPECT_EQ(t.mapa_orden_campos.at("SUCESOS"), "PT,TT");
  EXPECT_EQ(t.mapa_orden_campos.at("SUCESOS_B"), "PT,TT,TF,PP,PU");
  EXPECT_STREQ(item("HISTORICOS").Parametros, "TT,TF,PT,PP,PU");
  // Checked with count because at would throw for an absent key. This kind keeps its field order
  // just in Parametros, while the kinds checked with at have an entry in the map.
  EXPECT_EQ(t.mapa_orden_campos.count("HISTORICOS"), 0u);
  EXPECT_EQ(t.mapa_orden_campos.at("HISTORICOS_OP"), "TT,PT");
  EXPECT_EQ(t.mapa_orden_campos.at("FALTAS"), "PT,TT,TF,PP,PU");
  EXPECT_EQ(t.mapa_orden_campos.at("FALTAS_OP"), "PP,PU");
  // In both kinds numero1 is one above numero3: 0x4F and 0x50 in the first, 96 and 97 in the
  // second.
  EXPECT_EQ(item("OSCILOS").numero3, 0x4F);
  EXPECT_EQ(item("OSCILOS").numero1, 0x50);
  EXPECT_EQ(item("OSCILOS_B").numero3, 96);
  EXPECT_EQ(item("OSCILOS_B").numero1, 97);

  // Every item kind, conversion kind and data-type keyword occurs.
  std::set<int32_t> tipos_item, conversiones, tipos_dato;
  for (const TablaP30<DEF_AJUSTE>* tabla : {&t.Ajustesequipo, &t.Estadosequipo, &t.Ordenesequipo, &t.Sucesosequipo,
                                            &t.Historicosequipo, &t.Faltasequipo, &t.Oscilosequipo}) {
    for (const DEF_AJUSTE& d : tabla->v) {
      tipos_item.insert(d.TipoAjuste);
      conversiones.insert(d.TipoConversion);
      tipos_dato.insert(d.IDTipoDatoLocal);
      tipos_dato.insert(d.IDTipoDatoRemoto);
    }
  }
  for (const MAGNITUD_NO_ESTANDAR& m : t.magnitudes.v) {
    conversiones.insert(m.TipoConversion);
    tipos_dato.insert(m.IDTipoDatoLocal);
    tipos_dato.insert(m.IDTipoDatoRemoto);
  }
  for (const CONJUNTO_PROCOME& c : t.conjuntos.v) {
    for (const GRUPO_PROCOME& g : c.grupoUnidad) {
      for (const AJUSTE_PROCOME& a : g.Ajuste) tipos_dato.insert(a.IDTipoDato);
    }
  }
  for (const TIPODATO_EST& e : t.estados.Tipodatos_est) tipos_dato.insert(e.IDTipoDato);
  for (const CAMPO_REGISTRO& c : t.campos_sucesos.v) tipos_dato.insert(c.IDTipoDato);
  for (const CAMPO_REGISTRO& c : t.campos_faltas.v) tipos_dato.insert(c.IDTipoDato);
  // The upper bounds and the type list are written out by hand. A new item kind, conversion or
  // data type needs both an example in the test profile and a change here, otherwise it goes
  // unchecked.
  for (int32_t k = 0; k <= 11; ++k) EXPECT_EQ(tipos_item.count(k), 1u) << "item kind " << k;
  for (int32_t k = 0; k <= 7; ++k) EXPECT_EQ(conversiones.count(k), 1u) << "conversion " << k;
  for (int32_t k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 101, 102, 103, 104, 105, 106, 107,
                    108, 109, 110, 111, 112, 113, 115, 116, 117}) {
    EXPECT_EQ(tipos_dato.count(k), 1u) << "data type " << k;
  }
}

}  // namespace
