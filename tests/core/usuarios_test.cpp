/*
 * Checks the user accounts of the program: loading and saving the users file, logging in, access
 * levels, and the rules for adding, changing and deleting users. The tests share one global state,
 * reached through ObtenUsuarios() and UsuarioActual(), so the fixture resets it around each test
 * and points it at a private file. A typical test saves or loads a list, logs in through
 * AceptaDatosUsuario, then looks at the current user, the raw file bytes and the message boxes
 * shown. Boxes pile up until host().Clear(), so a test that compares the whole list of boxes has
 * to clear it first. The expected bytes follow one layout: a version byte, a count byte, then
 * 52-byte records.
 */
#include "core/usuarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TarsyFendral.h"
#include "core/formato.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

// Accounts handed to CargaUsuarios. They matter when no users file exists yet; a file that is
// present but empty or damaged is not filled from them.
const std::vector<CuentaInicial> kIniciales = {{"quandrel", "qox"}, {"7351", "7351"}};

// Every test starts with no users, nobody logged in, and a users file path
// in its private folder.
class Usuarios : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    // The base class goes first because dir() comes from it. The path is set after the reset, the
    // same order the tests use when they load a second time.
    PruebaConEntorno::SetUp();
    ReiniciaUsuarios();
    ObtenUsuarios().path = (dir() / "users.vq").string();
  }
  void TearDown() override {
    // The global user state is cleared before the base class takes its environment down, the
    // reverse of SetUp.
    ReiniciaUsuarios();
    PruebaConEntorno::TearDown();
  }

  std::string Path() const { return (dir() / "users.vq").string(); }
  std::vector<uint8_t> Fichero() const {
    std::string s = prueba::LeeFichero(Path());
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  void EscribeFichero(const std::vector<uint8_t>& bytes) {
    prueba::EscribeFichero(Path(), std::string(bytes.begin(), bytes.end()));
  }
  // Looks for a fragment in each box shown since the last Clear, so it suits assertion boxes,
  // whose full text is not fixed here. Tests that need the exact set of boxes compare
  // TextosCajas() directly.
  bool CajaContiene(const std::string& texto) const {
    for (const std::string& t : TextosCajas()) {
      if (t.find(texto) != std::string::npos) return true;
    }
    return false;
  }
  // Logs in through the dialog's checks, as the login dialog does.
  bool Entra(const std::string& nombre, const std::string& codigo) {
    // Works on a copy, which becomes the current user only when the dialog would close, so a
    // refused login leaves the current user as it was. The level passed is 0, yet after a login
    // the tests find the level stored in the account.
    USUARIO actual = UsuarioActual();
    ResultadoDatosUsuario r = AceptaDatosUsuario(DU_IDENTIFICAR, &actual, nombre, codigo, 0);
    if (r.cerrar) FijaUsuarioActual(actual);
    return r.cerrar;
  }
  // Builds a user as the list holds it, with the code already hashed. Each call draws a new salt,
  // so two users made with the same code differ in codigo; compare codes with CodigoCoincide, not
  // with ==.
  static USUARIO Usuario(const std::string& nombre, const std::string& codigo, int32_t nivel) {
    USUARIO u;
    u.nombre = nombre;
    u.codigo = CifraCodigo(codigo);
    u.nivel_acceso = nivel;
    return u;
  }
};

// A version 'A' record: name and code scrambled, the level plain.
std::vector<uint8_t> RegistroAntiguo(const std::string& nombre, const std::string& codigo, int32_t nivel) {
  // Layout of the 52 bytes: name at 0 to 23, code at 24 to 47, level at 48 to 51. The rest of each
  // field stays zero, which ends the text. Both texts must fit in their 24 bytes, as nothing cuts
  // them here.
  std::vector<uint8_t> r(52, 0);
  for (std::size_t i = 0; i < nombre.size(); ++i) r[i] = static_cast<uint8_t>(nombre[i]) ^ kConstanteCifrado;
  for (std::size_t i = 0; i < codigo.size(); ++i) r[24 + i] = static_cast<uint8_t>(codigo[i]) ^ kConstanteCifrado;
  // Lowest byte first: level 30 becomes 1e 00 00 00. The conversion to unsigned makes the shift
  // well defined for negative levels too.
  for (int i = 0; i < 4; ++i) r[48 + i] = static_cast<uint8_t>(static_cast<uint32_t>(nivel) >> (8 * i));
  return r;
}

// Searches for the text as a run of raw bytes, so it must be given in the encoding and scrambling
// expected in the file.
bool ContieneBytes(const std::vector<uint8_t>& en, const std::string& texto) {
  return std::search(en.begin(), en.end(), texto.begin(), texto.end()) != en.end();
}

TEST_F(Usuarios, FirstStartCreatesTheFileWithTheInitialAccountsAndTheFirstLogsInAsSuperusuario) {
  ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), kIniciales));

  std::vector<uint8_t> f = Fichero();
  // Header of 2 bytes plus two records of 52, 106 bytes in all. Record 0 starts at offset 2 and
  // record 1 at 54, which puts their levels at 2 + 48 = 50 and 54 + 48 = 102.
  ASSERT_EQ(f.size(), 2u + 2u * 52u);
  EXPECT_EQ(Hex(f.data(), 2), "42 02");
  // Names scrambled, levels plain; no code in clear anywhere.
  EXPECT_EQ(Hex(f.data() + 2, 9), "6e 6a 7e 71 7b 6d 7a 73 00");
  // 0x28 is 40, the level that both initial accounts receive; the login below confirms that it
  // equals NIVEL_SUPERUSUARIO.
  EXPECT_EQ(Hex(f.data() + 50, 4), "28 00 00 00");
  EXPECT_EQ(Hex(f.data() + 102, 4), "28 00 00 00");
  EXPECT_FALSE(ContieneBytes(f, "qox"));
  // The version 'A' format kept the code merely scrambled, and scrambling can be undone by anyone,
  // so that form must be absent as well.
  EXPECT_FALSE(ContieneBytes(f, TextoCifradoUsuario("qox")));
  // It grants access: its owner's alone.
  EXPECT_EQ(std::filesystem::status(Path()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  ASSERT_EQ(ObtenUsuarios().usuarios.size(), 2u);
  EXPECT_EQ(ObtenUsuarios().usuarios[1].nombre, "7351");
  // Loading the list logs nobody in, even when it has just created the accounts.
  EXPECT_FALSE(EsSuperusuario());
  EXPECT_TRUE(Entra("quandrel", "qox"));
  EXPECT_EQ(UsuarioActual().nombre, "quandrel");
  EXPECT_EQ(UsuarioActual().nivel_acceso, NIVEL_SUPERUSUARIO);
  EXPECT_TRUE(EsSuperusuario());
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(Usuarios, InitialAccountsComeFromTheIniFileAndWithoutThemNoFileIsWritten) {
  // The accounts are numbered keys in the [USUARIOS] section, a name and a code for each number. A
  // missing ini file gives an empty list, not an error.
  prueba::EscribeFichero(dir() / "meltrix.ini",
                         "[GENERAL]\r\nidioma=10\r\n[USUARIOS]\r\nusuario_inicial_1=quandrel\r\n"
                         "codigo_inicial_1=qox\r\nusuario_inicial_2=7351\r\ncodigo_inicial_2=7351\r\n");
  std::vector<CuentaInicial> cuentas = LeeCuentasIniciales((dir() / "meltrix.ini").string());
  ASSERT_EQ(cuentas.size(), 2u);
  EXPECT_EQ(cuentas[0].nombre, "quandrel");
  EXPECT_EQ(cuentas[0].codigo, "qox");
  EXPECT_EQ(cuentas[1].nombre, "7351");
  EXPECT_EQ(cuentas[1].codigo, "7351");
  EXPECT_TRUE(LeeCuentasIniciales((dir() / "ninguno.ini").string()).empty());

  // A file holding nobody would lock everyone out for good.
  ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), {}));
  // The load still returns true with no accounts to write. The problem shows up only as an
  // assertion box, so callers cannot rely on the return value to know that there are users.
  EXPECT_FALSE(std::filesystem::exists(Path()));
  EXPECT_TRUE(ObtenUsuarios().usuarios.empty());
  EXPECT_TRUE(CajaContiene("f_usu != NULL"));
}

TEST_F(Usuarios, LoginIsExactAndCaseSensitive) {
  ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), kIniciales));
  struct Caso {
    const char* nombre;
    const char* codigo;
    bool entra;
  };
  // Wrong case, a shortened code, a trailing space and another account's code each fail, so the
  // input is neither trimmed nor folded. The empty pair gets the same refusal as an unknown user.
  const Caso casos[] = {
      {"quandrel", "qox", true},  {"Quandrel", "qox", false}, {"quandrel", "QOX", false},
      {"quandrel", "qo", false},  {"quandrel ", "qox", false}, {"7351", "7351", true},
      {"7351", "qox", false},     {"", "", false},
  };
  for (const Caso& c : casos) {
    host().Clear();
    // Without this reset the user of an earlier row would stay logged in: after "quandrel"
    // succeeds, the refused "Quandrel" would still find level 40 instead of the -1 of an empty
    // USUARIO.
    FijaUsuarioActual(USUARIO{});
    EXPECT_EQ(Entra(c.nombre, c.codigo), c.entra) << c.nombre << "/" << c.codigo;
    if (c.entra) {
      EXPECT_EQ(UsuarioActual().nivel_acceso, NIVEL_SUPERUSUARIO);
      EXPECT_TRUE(TextosCajas().empty());
    } else {
      EXPECT_EQ(UsuarioActual().nivel_acceso, -1);
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No existe un usuario con ese nombre y código"});
    }
  }
}

TEST_F(Usuarios, EachLevelPassesItsTestsAndIsRefusedAboveWithThePartsMessage) {
  struct Caso {
    int32_t nivel;
    bool consulta, modificacion, total, super;
    int icono;
    const char* nombre;
  };
  // Levels are cumulative: each row passes the tests of the row above and one more. Level -1
  // stands for nobody logged in and passes none; it has no icon and its name is a diagnostic text.
  const Caso casos[] = {
      {-1, false, false, false, false, -1, "?? nivel_acceso=-1 ??"},
      {NIVEL_CONSULTA, true, false, false, false, 321, "Consultas"},
      {NIVEL_MODIFICACION, true, true, false, false, 322, "Consultas y Modificaciones"},
      {NIVEL_TOTAL, true, true, true, false, 323, "Acceso Total"},
      {NIVEL_SUPERUSUARIO, true, true, true, true, 324, "Superusuario"},
  };
  for (const Caso& c : casos) {
    USUARIO u;
    u.nombre = "x";
    u.nivel_acceso = c.nivel;
    FijaUsuarioActual(u);
    EXPECT_EQ(TieneNivelConsulta(), c.consulta) << c.nivel;
    EXPECT_EQ(TieneNivelModificacion(), c.modificacion) << c.nivel;
    EXPECT_EQ(TieneNivelTotal(), c.total) << c.nivel;
    EXPECT_EQ(EsSuperusuario(), c.super) << c.nivel;
    EXPECT_EQ(IconoNivelAcceso(), c.icono) << c.nivel;
    EXPECT_STREQ(NombreNivelAcceso(c.nivel), c.nombre);
  }
  // Asking about a level is silent, even for -1; the refusal boxes come from CompruebaPermiso.
  EXPECT_TRUE(TextosCajas().empty());

  const std::pair<int32_t, const char*> refusals[] = {
      {NIVEL_CONSULTA, "Se requiere nivel de acceso de Lectura."},
      {NIVEL_MODIFICACION, "Se requiere nivel de acceso de Consultas y Modificaciones."},
      {NIVEL_TOTAL, "Se requiere nivel de acceso Total."},
      {NIVEL_SUPERUSUARIO, "Se requiere nivel de acceso de Superusuario."},
  };
  for (const auto& [nivel, texto] : refusals) {
    host().Clear();
    // The Superusuario of the last row is still logged in, yet a refusal is expected for each
    // level. CompruebaPermiso words the message from the level passed in; the decision belongs to
    // the TieneNivel functions and EsSuperusuario.
    CompruebaPermiso(nivel);
    EXPECT_EQ(TextosCajas(),
              std::vector<std::string>{std::string("No tiene permiso para realizar esta operación.\n") + texto});
  }
  EXPECT_EQ(NumNivelesAcceso(), 4);
}

TEST_F(Usuarios, AnUnknownLevelIsReportedAndShowsAnEmptySecondLine) {
  USUARIO u;
  u.nivel_acceso = 25;
  FijaUsuarioActual(u);
  EXPECT_EQ(IconoNivelAcceso(), -1);
  // Drops anything shown by the icon lookup, so that the two boxes counted below come from
  // CompruebaPermiso alone: first the assertion, then the refusal with nothing after its line
  // break.
  host().Clear();
  CompruebaPermiso(25);
  std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("FALSE"), std::string::npos);
  EXPECT_EQ(cajas[1], "No tiene permiso para realizar esta operación.\n");
}

// The companion tool's hand-over is a few arguments anybody can type: it
// never stands for a login. The login dialog runs and the level is the one
// of the account that logs in; cancelling leaves no level at all.
TEST_F(Usuarios, CompanionToolHandoverGrantsNoLevelAndTheLoginDecides) {
  USUARIO lector;
  lector.nombre = "ana";
  lector.codigo = CifraCodigo("lee");
  lector.nivel_acceso = NIVEL_CONSULTA;
  // Saving also puts the list in the global state, so the lookups below find "ana" without a
  // CargaUsuarios.
  ASSERT_TRUE(GuardaListaUsuarios({lector}));
  const std::vector<std::vector<std::string>> entregas = {
      {"Setara", "0x0009"},
      {"Setara", "0x0C0A", "perfil", "ident", "a.csv", "b.csv", "p6", "1A2B", "cfg", "3C4D"},
  };
  for (const auto& tabla : entregas) {
    SCOPED_TRACE(tabla[1]);
    TarsyFendral fendral(tabla);
    // Makes sure the arguments really count as a hand-over; otherwise the checks below would pass
    // without testing one.
    ASSERT_TRUE(fendral.LanzadoPorFendral());
    FijaUsuarioActual(USUARIO{});
    int dialogos = 0;
    // Stands in for the login dialog: it checks the name and code, sets the current user and
    // returns whether the login succeeded. It holds a reference to dialogos, so it must be
    // replaced before that variable ends with the loop pass.
    FijaDialogoIdentificacion([&] {
      ++dialogos;
      EXPECT_EQ(UsuarioActual().nivel_acceso, -1);  // nothing granted before it
      int32_t nivel = -1;
      // Exactly one match is required; nivel is filled from the account found, which is where the
      // level granted below comes from.
      if (CuentaUsuariosIguales("ana", "lee", &nivel) != 1) return false;
      USUARIO u = UsuarioActual();
      u.nombre = "ana";
      u.nivel_acceso = nivel;
      FijaUsuarioActual(u);
      return true;
    });
    EXPECT_TRUE(IdentificaUsuario());
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(UsuarioActual().nivel_acceso, NIVEL_CONSULTA);
    EXPECT_TRUE(TieneNivelConsulta());
    EXPECT_FALSE(TieneNivelModificacion());
    EXPECT_FALSE(EsSuperusuario());
    EXPECT_EQ(CopiaNombreUsuario(), "ana");

    // Cancelled: no level, and the start ends.
    FijaUsuarioActual(USUARIO{});
    FijaDialogoIdentificacion([] { return false; });
    EXPECT_FALSE(IdentificaUsuario());
    EXPECT_FALSE(TieneNivelConsulta());
    EXPECT_EQ(IconoNivelAcceso(), -1);
  }
  // The hook is global and outlives the test, so it is removed here.
  FijaDialogoIdentificacion(nullptr);
}

TEST_F(Usuarios, LoginGoesThroughTheDialogAndCancelEndsIt) {
  int llamadas = 0;
  FijaDialogoIdentificacion([&] {
    ++llamadas;
    EXPECT_EQ(UsuarioActual().nombre, "");  // emptied before the dialog
    return false;
  });
  EXPECT_FALSE(IdentificaUsuario());
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(UsuarioActual().nivel_acceso, -1);
  // With no dialog installed, the login fails just as it does on a cancel.
  FijaDialogoIdentificacion(nullptr);
  EXPECT_FALSE(IdentificaUsuario());
}

TEST_F(Usuarios, OldVersionFileIsReadAndRewrittenWithHashedCodes) {
  std::vector<uint8_t> f = Bytes("41 02");
  // The second record has its name and code in Windows-1252, one byte per accented letter, as the
  // file stores them. The logins below use UTF-8 and must still match, which covers the conversion
  // of both fields.
  for (auto r : {RegistroAntiguo("ana", "Clave1", 30), RegistroAntiguo("Jos\xE9", "x\xF1", 10)}) {
    f.insert(f.end(), r.begin(), r.end());
  }
  EscribeFichero(f);
  ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), kIniciales));
  EXPECT_TRUE(TextosCajas().empty());

  std::vector<uint8_t> nuevo = Fichero();
  // Both versions use 52-byte records, so the rewrite changes no offset and the fields can be
  // compared in place.
  ASSERT_EQ(nuevo.size(), f.size());
  EXPECT_EQ(Hex(nuevo.data(), 2), "42 02");
  // Names and levels as they were; the code fields changed.
  EXPECT_TRUE(std::equal(f.begin() + 2, f.begin() + 26, nuevo.begin() + 2));
  // Bytes 50 to 77 are the level of record 0 followed by the name of record 1. The level of record
  // 1, at 102, is covered by the login of "José" below.
  EXPECT_TRUE(std::equal(f.begin() + 50, f.begin() + 78, nuevo.begin() + 50));
  EXPECT_FALSE(std::equal(f.begin() + 26, f.begin() + 50, nuevo.begin() + 26));
  EXPECT_FALSE(ContieneBytes(nuevo, TextoCifradoUsuario("Clave1")));

  ASSERT_EQ(ObtenUsuarios().usuarios.size(), 2u);
  EXPECT_EQ(ObtenUsuarios().usuarios[1].nombre, "José");  // Windows-1252 in the file
  EXPECT_TRUE(Entra("ana", "Clave1"));
  EXPECT_EQ(UsuarioActual().nivel_acceso, 30);
  EXPECT_TRUE(Entra("José", "xñ"));
  EXPECT_EQ(UsuarioActual().nivel_acceso, 10);

  // Read again: now version 'B', and the same codes still log in.
  ReiniciaUsuarios();
  ObtenUsuarios().path = Path();
  ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), kIniciales));
  EXPECT_EQ(ObtenUsuarios().cabecera.version, 'B');
  EXPECT_TRUE(Entra("ana", "Clave1"));
}

TEST_F(Usuarios, DamagedFilesAreReportedKeepWhatCanBeReadAndAreNotRewritten) {
  std::vector<uint8_t> registro = RegistroAntiguo("ana", "c", 20);
  // Builds a file from a header in hex, n whole records and some stray bytes at the end. The
  // header count is independent of n, so the two can disagree on purpose.
  auto con_registros = [&](const char* cabecera, int n, std::size_t extra) {
    std::vector<uint8_t> f = Bytes(cabecera);
    for (int i = 0; i < n; ++i) f.insert(f.end(), registro.begin(), registro.end());
    f.insert(f.end(), extra, 0xAA);
    return f;
  };
  struct Caso {
    const char* que;
    std::vector<uint8_t> bytes;
    std::size_t usuarios;
    const char* asercion;
  };
  std::vector<uint8_t> medio = con_registros("41 02", 1, 0);
  // Leaves 2 + 52 + 30 = 84 bytes where the header promises 106: one whole record and a piece of
  // the second, which must be dropped.
  medio.insert(medio.end(), registro.begin(), registro.begin() + 30);
  // asercion: what the reader found wrong, when it says (null: nothing is
  // wrong with the bytes, only nobody is in them).
  const Caso casos[] = {
      {"empty file", {}, 0, "fread"},
      {"header cut short", Bytes("41"), 0, "fread"},
      {"negative count", con_registros("41 ff", 1, 0), 0, "cab_usu.num_usuarios >= 0"},
      {"other version", con_registros("43 01", 1, 0), 0, "FALSE"},
      {"fewer records than the count", con_registros("41 03", 2, 0), 2, "_filelength"},
      {"a record cut in the middle", medio, 1, "_filelength"},
      {"bytes after the last record", con_registros("41 01", 1, 7), 1, "_filelength"},
      {"count zero with records", con_registros("41 00", 2, 0), 0, "_filelength"},
      {"count zero", Bytes("42 00"), 0, nullptr},
      {"count zero, old version", Bytes("41 00"), 0, nullptr},
  };
  for (const Caso& c : casos) {
    host().Clear();
    EscribeFichero(c.bytes);
    // Damage does not make the load fail: it returns true and keeps the users it could read. With
    // none readable the list stays empty, and kIniciales is not used because the file exists.
    ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), kIniciales)) << c.que;
    EXPECT_EQ(ObtenUsuarios().usuarios.size(), c.usuarios) << c.que;
    if (c.asercion != nullptr) {
      EXPECT_TRUE(CajaContiene(c.asercion)) << c.que;
    }
    // A file nobody can log in from is named to the user, as unreadable.
    EXPECT_EQ(CajaContiene("No se puede leer " + Path()), c.usuarios == 0) << c.que;
    // Sound version 'A' files are rewritten as 'B' on loading, but these are not, since saving the
    // partial list would destroy the records that could not be read.
    EXPECT_EQ(Fichero(), c.bytes) << c.que << ": a damaged file is left as it was";
  }
}

TEST_F(Usuarios, TwoUsersWithTheSameNameAndCodeAreReportedAndTheLastOneWins) {
  std::vector<USUARIO> lista = {Usuario("eva", "1", NIVEL_CONSULTA), Usuario("eva", "1", NIVEL_TOTAL)};
  ASSERT_TRUE(GuardaListaUsuarios(lista));
  int32_t nivel = 0;
  // The two records carry different salts, so duplicates are found by checking the code against
  // each one, not by comparing fields. The level returned is that of the last match.
  EXPECT_EQ(CuentaUsuariosIguales("eva", "1", &nivel), 2);
  EXPECT_EQ(nivel, NIVEL_TOTAL);
  EXPECT_TRUE(Entra("eva", "1"));
  EXPECT_EQ(UsuarioActual().nivel_acceso, NIVEL_TOTAL);
  EXPECT_TRUE(CajaContiene("num == 0 || num == 1"));
}

TEST_F(Usuarios, NewAndModifiedUsersAreCheckedAgainstTheSavedList) {
  ASSERT_TRUE(GuardaListaUsuarios({Usuario("ana", "a1", NIVEL_TOTAL), Usuario("luis", "l1", NIVEL_CONSULTA)}));

  USUARIO nuevo;
  ResultadoDatosUsuario r = AceptaDatosUsuario(DU_NUEVO, &nuevo, "ana", "a1", NIVEL_CONSULTA);
  EXPECT_FALSE(r.cerrar);
  EXPECT_TRUE(r.foco_nombre);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Existe otro usuario con ese código y nombre"});
  host().Clear();
  // Uniqueness applies to the pair of name and code: a second "ana" is accepted as long as her
  // code differs.
  r = AceptaDatosUsuario(DU_NUEVO, &nuevo, "ana", "otro", NIVEL_CONSULTA);
  EXPECT_TRUE(r.cerrar);
  EXPECT_EQ(nuevo.nombre, "ana");
  EXPECT_EQ(nuevo.nivel_acceso, NIVEL_CONSULTA);
  EXPECT_TRUE(CodigoCoincide(nuevo.codigo, "otro"));
  // Names and codes are cut to 15 characters.
  r = AceptaDatosUsuario(DU_NUEVO, &nuevo, "abcdefghijklmnopq", "0123456789abcdefg", NIVEL_CONSULTA);
  EXPECT_EQ(nuevo.nombre, "abcdefghijklmno");
  EXPECT_TRUE(CodigoCoincide(nuevo.codigo, "0123456789abcde"));

  // Modify: an empty code keeps the code; only the level changes.
  USUARIO luis = ObtenUsuarios().usuarios[1];
  // Hashing the same code again would draw a new salt and give other bytes, so equality below
  // proves that the field was left alone and not hashed anew.
  const CodigoCifrado antes = luis.codigo;
  r = AceptaDatosUsuario(DU_MODIFICAR, &luis, "luis", "", NIVEL_MODIFICACION);
  EXPECT_TRUE(r.cerrar);
  EXPECT_EQ(luis.codigo, antes);
  EXPECT_EQ(luis.nivel_acceso, NIVEL_MODIFICACION);
  // Taking another user's name and code is refused.
  host().Clear();
  r = AceptaDatosUsuario(DU_MODIFICAR, &luis, "ana", "a1", NIVEL_MODIFICACION);
  EXPECT_FALSE(r.cerrar);
  // A refusal leaves the record being edited untouched.
  EXPECT_EQ(luis.nombre, "luis");
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Existe otro usuario con ese código y nombre"});
  // A new code replaces the old one.
  r = AceptaDatosUsuario(DU_MODIFICAR, &luis, "luis2", "nuevo", NIVEL_MODIFICACION);
  EXPECT_TRUE(r.cerrar);
  EXPECT_EQ(luis.nombre, "luis2");
  EXPECT_TRUE(CodigoCoincide(luis.codigo, "nuevo"));
  EXPECT_FALSE(CodigoCoincide(luis.codigo, "l1"));
}

TEST_F(Usuarios, DeletingASuperusuarioIsRefusedAndOthersLeaveTheNextRowSelected) {
  std::vector<USUARIO> lista = {Usuario("root", "r", NIVEL_SUPERUSUARIO), Usuario("a", "a", NIVEL_CONSULTA),
                                Usuario("b", "b", NIVEL_TOTAL)};
  ASSERT_TRUE(GuardaListaUsuarios(lista));
  // A value no deletion here would give, so the checks on fila below prove that it was written.
  int fila = 99;
  EXPECT_FALSE(BorraUsuarioLista(&lista, 0, &fila));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se puede borrar al Superusuario"});
  EXPECT_EQ(lista.size(), 3u);
  host().Clear();
  EXPECT_FALSE(BorraUsuarioLista(&lista, -1, &fila));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Ningún usuario seleccionado"});

  // Rows are counted from 0: removing row 2 of three leaves two rows and selects row 1, and
  // removing that one selects row 0. Each deletion also saves, hence the file with a single record
  // below.
  EXPECT_TRUE(BorraUsuarioLista(&lista, 2, &fila));  // the last row: the new last row
  EXPECT_EQ(fila, 1);
  EXPECT_TRUE(BorraUsuarioLista(&lista, 1, &fila));
  EXPECT_EQ(fila, 0);
  EXPECT_EQ(Fichero().size(), 2u + 52u);
  EXPECT_EQ(ObtenUsuarios().usuarios.size(), 1u);
}

TEST_F(Usuarios, The128thUserIsRefusedSoThatTheCountNeverTurnsNegative) {
  std::vector<USUARIO> lista(127);
  for (int i = 0; i < 127; ++i) {
    lista[static_cast<std::size_t>(i)].nombre = Formato("u%d", i);
    lista[static_cast<std::size_t>(i)].nivel_acceso = NIVEL_CONSULTA;
  }
  lista[0].nivel_acceso = NIVEL_SUPERUSUARIO;
  ASSERT_TRUE(GuardaListaUsuarios(lista));
  const std::vector<uint8_t> lleno = Fichero();
  // 7f is 127, the highest count a signed byte holds; one more user would be stored as 80 and read
  // back as -128, which the reader rejects as a negative count.
  EXPECT_EQ(Hex(lleno.data(), 2), "42 7f");

  EXPECT_FALSE(CabeOtroUsuario(lista));
  // A refused addition returns -1 and leaves the list at its old length.
  EXPECT_EQ(AnadeUsuarioLista(&lista, Usuario("otro", "o", NIVEL_CONSULTA)), -1);
  EXPECT_EQ(lista.size(), 127u);
  EXPECT_TRUE(CajaContiene("No caben más de 127 usuarios"));

  // Even asked directly, a list of 128 is not written.
  lista.push_back(Usuario("otro", "o", NIVEL_CONSULTA));
  // The limit is enforced again on saving, before the file is touched, so a list that grew by
  // another route cannot replace a good file.
  EXPECT_FALSE(GuardaListaUsuarios(lista));
  EXPECT_EQ(Fichero(), lleno);
  ReiniciaUsuarios();
  ObtenUsuarios().path = Path();
  ASSERT_TRUE(CargaUsuarios(&ObtenUsuarios(), kIniciales));
  EXPECT_EQ(ObtenUsuarios().usuarios.size(), 127u);
}

TEST_F(Usuarios, ScramblingIsItsOwnInverseAndNamesAreKeptInWindows1252) {
  char texto[] = "quandrel";
  // Works in place on the array by XOR with a constant: 'q' is 0x71 and becomes 0x6e, and a second
  // pass restores it.
  CifraUsuario(texto);
  EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(texto), 8), "6e 6a 7e 71 7b 6d 7a 73");
  CifraUsuario(texto);
  EXPECT_STREQ(texto, "quandrel");

  std::vector<uint8_t> f = BytesFicheroUsuarios({Usuario("Muñoz", "c", NIVEL_TOTAL)});
  ASSERT_EQ(f.size(), 54u);
  // In Windows-1252 the name takes 5 bytes, against 6 in UTF-8, so the sixth byte must already be
  // the closing zero. A name stored in UTF-8 would fail here.
  EXPECT_EQ(Hex(f.data() + 2, 6), Hex(reinterpret_cast<const uint8_t*>(TextoCifradoUsuario("Mu\xF1oz").data()), 5) + " 00");
  CAB_USU cab;
  std::vector<USUARIO> leidos;
  bool completo = false;
  ASSERT_TRUE(LeeBytesUsuarios(f, &cab, &leidos, &completo));
  EXPECT_TRUE(completo);
  ASSERT_EQ(leidos.size(), 1u);
  EXPECT_EQ(leidos[0].nombre, "Muñoz");
}

TEST_F(Usuarios, CodesAreSaltedSoEqualCodesGiveDifferentFields) {
  CodigoCifrado a = CifraCodigo("misma");
  CodigoCifrado b = CifraCodigo("misma");
  EXPECT_NE(a, b);
  EXPECT_TRUE(CodigoCoincide(a, "misma"));
  EXPECT_TRUE(CodigoCoincide(b, "misma"));
  EXPECT_FALSE(CodigoCoincide(a, "Misma"));
  const uint8_t sal[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // With the salt fixed the result is repeatable, which shows that the salt is the only source of
  // difference between a and b above.
  EXPECT_EQ(CifraCodigoConSal("misma", sal), CifraCodigoConSal("misma", sal));
  // The salt is stored in clear in the first 8 bytes of the field, so a later check can take it
  // from there and hash the typed code the same way.
  EXPECT_EQ(Hex(CifraCodigoConSal("misma", sal).data(), 8), "01 02 03 04 05 06 07 08");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
