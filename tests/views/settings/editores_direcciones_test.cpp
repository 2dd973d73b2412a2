// The address, MAC and text editors of the settings list: their values and
// checks over the model (no widgets), then the popups offscreen: what they
// show, what they store in which table, and what a press outside does.

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/copias_ajuste.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "sessions/gestor_interno.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/arbol_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "views/settings/editores_direcciones.h"
#include "views/settings/tiposdlgs_ajs.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Bytes = std::vector<uint8_t>;

// Value buffers hold one slot per table, back to back, so table t starts at 4 * t for an IP
// address and 6 * t for a MAC. With two tables, a test can edit one and check that the other kept
// its bytes.
constexpr int kTablas = 2;

// Builds a small settings tree by hand, with no session or profile: three IP settings, one MAC and
// one text, under a single group. PC and relay values start out equal, so a difference seen later
// comes from the edit under test. The tests drive either the value functions directly or a popup
// opened over `ventana`.
class EditoresDirecciones : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ld = CreaLD();
    ld->n_tablas = kTablas;
    // The padded kind is the default here, which is why the text editor test below expects blanks
    // without setting a kind itself.
    ld->tipo_equipo = TIPO_SEF;
    grp = prueba::GrupoAju(ld, nullptr, "AJS");
    ld->p_grp_ajs = grp;
    // Ip() hangs its node on `ld` and `grp`, so both must be set before this line.
    for (const char* acro : {"IP1", "IP2", "IP3"}) ips.push_back(Ip(acro, {10, 0, 0, 1}));
    mac = prueba::Ajuste(ld, grp, "MAC", DDIR_MAC, true);
    auto* m = NuevoRegistro<ADIC_DIR_MAC>();
    // The limits share their first three bytes, so a MAC with the prefix 00-1A-2B is decided by
    // its last three, from 00-00-10 up to FF-FF-F0.
    const uint8_t minimo[6] = {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x10};
    const uint8_t maximo[6] = {0x00, 0x1A, 0x2B, 0xFF, 0xFF, 0xF0};
    std::memcpy(m->mac_min, minimo, 6);
    std::memcpy(m->mac_max, maximo, 6);
    m->p_datos_PC = NuevoRegistro<uint8_t>(6 * kTablas);
    m->p_datos_Rele = NuevoRegistro<uint8_t>(6 * kTablas);
    const uint8_t inicial[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (int t = 0; t < kTablas; ++t) {
      std::memcpy(m->p_datos_PC + 6 * t, inicial, 6);
      std::memcpy(m->p_datos_Rele + 6 * t, inicial, 6);
    }
    mac->inf_adic.p_adic_dir_mac = m;
    // One bit per table: 3 is bits 0 and 1, so both tables hold a value on the PC and relay sides.
    mac->bits_valor_PC = mac->bits_valor_rele = 3;
    texto = prueba::Ajuste(ld, grp, "NOMBRE", DOS8XASCII, false);
    auto* x = NuevoRegistro<ADIC_OS8XASCII>();
    // The limit leaves one place unused: 9 admits at most 8 characters.
    x->long_max = 9;
    x->p_datos_PC = NuevoRegistro<uint8_t>(128);
    x->p_datos_Rele = NuevoRegistro<uint8_t>(128);
    // The device form is Windows-1252.
    std::strcpy(reinterpret_cast<char*>(x->p_datos_PC), "A\xF1o 1");
    // The relay copy matches the PC one byte for byte. The escape ends at F1 because the "o" after
    // it is not a hexadecimal digit.
    std::strcpy(reinterpret_cast<char*>(x->p_datos_Rele), "A\xF1o 1");
    texto->inf_adic.p_adic_OS8XAscii = x;
    // The text has one 128-byte field rather than a slot per table, so only bit 0 is set.
    texto->bits_valor_PC = texto->bits_valor_rele = 1;
    ventana.setGeometry(100, 100, 500, 300);
    ventana.show();
  }
  // `ips`, `mac` and `texto` point into the tree and must not be used once LiberaLD has run. The
  // popups are locals of the tests, so they are already destroyed by then.
  void TearDown() override {
    ventana.hide();
    LiberaLD(ld);
    PruebaQt::TearDown();
  }

  // Stores the same address as PC and relay value in both tables. `valor` must hold at least four
  // bytes, since four are copied whatever its size.
  NODO_AJUSTE* Ip(const char* acro, Bytes valor) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DDIR_IP, true);
    auto* r = NuevoRegistro<ADIC_DIR_IP>();
    r->p_datos_PC = NuevoRegistro<uint8_t>(4 * kTablas);
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4 * kTablas);
    for (int t = 0; t < kTablas; ++t) {
      std::memcpy(r->p_datos_PC + 4 * t, valor.data(), 4);
      std::memcpy(r->p_datos_Rele + 4 * t, valor.data(), 4);
    }
    a->inf_adic.p_adic_dir_ip = r;
    a->bits_valor_PC = a->bits_valor_rele = 3;
    return a;
  }
  // Returns a copy of the four PC bytes of table t, which must be below kTablas. For t = 1 these
  // are bytes 4 to 7 of the buffer.
  static Bytes PCIp(const NODO_AJUSTE* a, int t) {
    const uint8_t* p = a->inf_adic.p_adic_dir_ip->p_datos_PC + 4 * t;
    return Bytes(p, p + 4);
  }
  Bytes PCMac(int t) const {
    const uint8_t* p = mac->inf_adic.p_adic_dir_mac->p_datos_PC + 6 * t;
    return Bytes(p, p + 6);
  }
  // Takes the whole field, so a comparison also covers the zeros after the text and would show
  // leftovers of a longer earlier value.
  Bytes PCTexto() const {
    const uint8_t* p = texto->inf_adic.p_adic_OS8XAscii->p_datos_PC;
    return Bytes(p, p + 128);
  }
  // Ejecuta() blocks in the dialog's own loop, so the action is queued first and runs once that
  // loop turns. The action has to end the dialog, or the call does not return. The callers capture
  // locals by reference, which is sound because they outlive the blocking call.
  static int Ejecuta(CDialogoTipo& d, const std::function<void()>& accion) {
    QTimer::singleShot(0, &d, accion);
    return d.Ejecuta();
  }
  // A press on the list's window, outside the editor.
  void PulsaFuera() { QTest::mousePress(&ventana, Qt::LeftButton, {}, QPoint(20, 250)); }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
  std::vector<NODO_AJUSTE*> ips;
  NODO_AJUSTE* mac = nullptr;
  NODO_AJUSTE* texto = nullptr;
  QWidget ventana;
  // Screen coordinates: with `ventana` at (100, 100) the cell starts near (150, 80) inside it,
  // well away from the (20, 250) that PulsaFuera presses.
  const QRect kCelda{250, 180, 160, 20};
};

// Gives the expected stored form: the text, then zeros up to 128 bytes. `inicio` may have at most
// 128 characters before its terminator; "ABC" gives 3 bytes and 125 zeros.
Bytes Campo128(const char* inicio) {
  Bytes b(128, 0);
  std::memcpy(b.data(), inicio, std::strlen(inicio));
  return b;
}

// Runs each text twice, first silently and then with messages. The silent call comes first so that
// the empty box list proves it reported nothing; the second call must give the same verdict and,
// on a refusal, exactly one message.
TEST_F(EditoresDirecciones, MacIsCheckedByteByByteAgainstItsLimits) {
  const struct {
    const char* texto;
    bool valido;
    const char* mensaje;
    Bytes bytes;
  } casos[] = {
      {"00-1A-2B-00-00-10", true, nullptr, {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x10}},  // mac_min
      {"00-1A-2B-FF-FF-F0", true, nullptr, {0x00, 0x1A, 0x2B, 0xFF, 0xFF, 0xF0}},  // mac_max
      {"00-1a-2b-3c-4d-5e", true, nullptr, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
      {"00-1A-2B-00-00-0F", false, "Menor que el mínimo", {}},
      {"00-1A-2A-FF-FF-FF", false, "Menor que el mínimo", {}},  // the first differing byte decides
      {"00-1A-2B-FF-FF-F1", false, "Mayor que el máximo", {}},
      {"00-1A-2C-00-00-00", false, "Mayor que el máximo", {}},
      {"00-1A-2B-3C-4D-  ", false, "Formato no válido 00-00-00-00-00-00 a FF-FF-FF-FF-FF-FF", {}},
      {"00-1A-2B-3C-4D-100", false, "Formato no válido 00-00-00-00-00-00 a FF-FF-FF-FF-FF-FF", {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    host().Clear();
    Bytes valor;
    EXPECT_EQ(ValorDireccionMAC(mac, c.texto, false, &valor), c.valido);
    EXPECT_TRUE(TextosCajas().empty());
    EXPECT_EQ(ValorDireccionMAC(mac, c.texto, true, &valor), c.valido);
    if (c.valido) {
      EXPECT_EQ(valor, c.bytes);
      EXPECT_TRUE(TextosCajas().empty());
    } else {
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{c.mensaje});
    }
  }
}

// The text is shorter than long_max; SEF and XUM devices take it padded
// with blanks to long_max - 1 characters, others as typed. The field never
// grows beyond its 128 bytes, whatever long_max says.
TEST_F(EditoresDirecciones, TextIsPaddedOnlyOnSefAndXum) {
  // Worked lengths: with long_max 9, "ABC" gets 5 blanks to reach 8 characters. With long_max 200
  // the 128-byte field is the limit, so "ABC" gets 124 blanks to reach 127, and 128 characters are
  // refused. "AñoAñoAñ" is 8 characters but 11 bytes in UTF-8, and still passes.
  const struct {
    int32_t tipo_equipo;
    int32_t long_max;
    std::string texto;
    bool valido;
    Bytes campo;
  } casos[] = {
      {TIPO_SEF, 9, "ABC", true, Campo128("ABC     ")},
      {TIPO_XUM, 9, "ABC", true, Campo128("ABC     ")},
      {TIPO_HAZ, 9, "ABC", true, Campo128("ABC")},
      {-1, 9, "ABC", true, Campo128("ABC")},
      {TIPO_SEF, 9, "ABCDEFGH", true, Campo128("ABCDEFGH")},
      {TIPO_SEF, 9, "", true, Campo128("        ")},
      {TIPO_SEF, 9, "Año", true, Campo128("A\xF1o     ")},  // the device form is Windows-1252
      {TIPO_SEF, 9, "ABCDEFGHI", false, {}},
      {TIPO_HAZ, 9, "ABCDEFGHI", false, {}},
      {TIPO_HAZ, 9, "AñoAñoAñ", true, Campo128("A\xF1oA\xF1oA\xF1")},  // characters, not bytes
      {TIPO_SEF, 200, std::string(127, 'x'), true, Campo128(std::string(127, 'x').c_str())},
      {TIPO_SEF, 200, std::string(128, 'x'), false, {}},
      {TIPO_SEF, 200, "ABC", true, Campo128(("ABC" + std::string(124, ' ')).c_str())},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "kind " << c.tipo_equipo << " long_max " << c.long_max << " '" << c.texto
                                    << "'");
    // The check reads the device kind and long_max from the model, so each case rewrites both
    // before calling it.
    ld->tipo_equipo = c.tipo_equipo;
    texto->inf_adic.p_adic_OS8XAscii->long_max = c.long_max;
    host().Clear();
    Bytes valor;
    ASSERT_EQ(ValorTexto8X(texto, c.texto, true, &valor), c.valido);
    if (c.valido) {
      EXPECT_EQ(valor, c.campo);
      EXPECT_TRUE(TextosCajas().empty());
    } else {
      // The message names the longest text accepted, not long_max: 8 for a long_max of 9, and 127
      // for 200.
      const int maximo = std::min(c.long_max, 128) - 1;
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Cadena demasiado larga(máximo=" + std::to_string(maximo) + ")"});
    }
  }
}

TEST_F(EditoresDirecciones, IpFieldsAreTakenFirstFieldFirst) {
  // The second field is left empty to show that a blank field counts as 0.
  const std::string campos[4] = {"192", "", "1", "255"};
  EXPECT_EQ(ValorDireccionIP(campos), (Bytes{192, 0, 1, 255}));
}

// The control keeps each field within a byte by itself; the editor shows
// and stores the address of its own table, and the setting differs from the
// relay exactly when its four bytes do.
TEST_F(EditoresDirecciones, IpEditorStoresItsTableAndMarksADifferenceByBytes) {
  const struct {
    const char* nombre;
    std::vector<std::string> teclas;
    Bytes bytes;
    bool difiere;
  } casos[] = {
      {"same address retyped", {"10", "0", "0", "1"}, {10, 0, 0, 1}, false},
      {"last byte", {"10", "0", "0", "2"}, {10, 0, 0, 2}, true},
      {"first byte", {"11", "0", "0", "1"}, {11, 0, 0, 1}, true},
      {"a field above 255 becomes 255", {"300", "0", "0", "1"}, {255, 0, 0, 1}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    NODO_AJUSTE* a = ips[0];
    const uint8_t inicial[4] = {10, 0, 0, 1};
    // Only table 1 is edited, so only its four bytes need restoring between cases. The difference
    // bits and the device's total are cleared with them, or the result of one case would carry
    // over into the next.
    std::memcpy(a->inf_adic.p_adic_dir_ip->p_datos_PC + 4, inicial, 4);
    a->bits_diff = 0;
    ld->tot_diffs = 0;
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    // Table 1 is passed so that a mix-up with table 0 shows, and the null list makes this an edit
    // of a single setting.
    CDDIR_IPDialog d(&ventana, a, &celda, &punto, 1, &status, nullptr);
    auto* ip = dynamic_cast<CControlIP*>(d.Control());
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->Campo(0)->text().toStdString(), "10");
    EXPECT_EQ(ip->Campo(3)->text().toStdString(), "1");
    Ejecuta(d, [&] {
      for (int i = 0; i < 4; ++i) {
        // Without the clear, the typed digits would join those already in the field instead of
        // replacing them.
        ip->Campo(i)->clear();
        QTest::keyClicks(ip->Campo(i), QString::fromStdString(c.teclas[static_cast<std::size_t>(i)]));
      }
      QTest::keyClick(ip->Campo(3), Qt::Key_Return);
    });
    EXPECT_EQ(status, ACEPTAR);
    EXPECT_EQ(PCIp(a, 1), c.bytes);
    EXPECT_EQ(PCIp(a, 0), (Bytes{10, 0, 0, 1}));  // the other table is not touched
    // Bit 1 stands for table 1, hence 2 rather than 1. The device total counts the setting once,
    // however many of its bytes differ.
    EXPECT_EQ(a->bits_diff, c.difiere ? 2u : 0u);
    EXPECT_EQ(ld->tot_diffs, c.difiere ? 1 : 0);
  }
}

// A multi-edit of addresses gives all the value after asking; ended by a
// press outside it changes only the edited setting and asks nothing.
TEST_F(EditoresDirecciones, IpMultiEditAndPressOutside) {
  for (bool fuera : {false, true}) {
    SCOPED_TRACE(fuera ? "press outside" : "Tab");
    for (NODO_AJUSTE* a : ips) std::memset(a->inf_adic.p_adic_dir_ip->p_datos_PC, 7, 4);
    host().Clear();
    // Answers the question asked before the value goes to the whole list. In the "press outside"
    // pass nothing is asked and the answer stays unused.
    host().QueueAnswer(IDOK);
    // The dialog receives a pointer it could modify, so it works on a copy of the fixture's list.
    std::vector<NODO_AJUSTE*> lista = ips;
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    CDDIR_IPDialog d(&ventana, ips[0], &celda, &punto, 0, &status, &lista);
    auto* ip = dynamic_cast<CControlIP*>(d.Control());
    ASSERT_NE(ip, nullptr);
    Ejecuta(d, [&] {
      // "." moves on like a third digit.
      ip->Campo(0)->setFocus();
      ip->Campo(0)->selectAll();
      QTest::keyClicks(ip->Campo(0), "172.");
      // The digits go to whichever field has the focus, so they reach the second one only if the
      // "." moved it there. The last two fields keep their 7s, giving 172.16.7.7.
      QTest::keyClicks(QApplication::focusWidget(), "16");
      if (fuera) {
        PulsaFuera();
      } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
    });
    EXPECT_EQ(status, fuera ? ACEPTAR : ACEPTAR_SIGUIENTE);
    EXPECT_EQ(PCIp(ips[0], 0), (Bytes{172, 16, 7, 7}));
    for (std::size_t i = 1; i < ips.size(); ++i) {
      EXPECT_EQ(PCIp(ips[i], 0), (fuera ? Bytes{7, 7, 7, 7} : Bytes{172, 16, 7, 7})) << i;
    }
    EXPECT_EQ(host().boxes().size(), fuera ? 0u : 1u);
  }
}

// The MAC box shows six pairs around fixed hyphens and takes only
// hexadecimal digits; a press outside accepts a valid address and discards
// an invalid one.
TEST_F(EditoresDirecciones, MacEditorShowsPairsAndAPressOutsideChecksSilently) {
  // The first case types 13 keys; with G refused, 12 digits remain and make 00-1A-2B-00-00-10,
  // exactly the lower limit. FF-FF-F1 is one above the upper limit and "001A2B" fills only three
  // pairs, so both are dropped on a press outside, without a message, and the old address stays.
  const struct {
    const char* teclas;
    bool fuera;
    int status;
    Bytes bytes;
    std::vector<std::string> mensajes;
  } casos[] = {
      {"001A2B00001G0", false, ACEPTAR, {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x10}, {}},  // G is refused
      {"001A2BFFFFF0", true, ACEPTAR, {0x00, 0x1A, 0x2B, 0xFF, 0xFF, 0xF0}, {}},
      {"001A2BFFFFF1", true, CANCELAR, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, {}},
      {"001A2B", true, CANCELAR, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.teclas);
    host().Clear();
    const uint8_t inicial[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memcpy(mac->inf_adic.p_adic_dir_mac->p_datos_PC, inicial, 6);
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    CDDIR_MACDialog d(&ventana, mac, &celda, &punto, 0, &status, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(d.Control());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "00-1A-2B-3C-4D-5E");
    Ejecuta(d, [&] {
      edit->selectAll();
      edit->del();
      // Emptying the box does not by itself promise a cursor at the first pair, and the keys must
      // fill the address from there.
      edit->home(false);
      QTest::keyClicks(edit, c.teclas);
      if (c.fuera) {
        PulsaFuera();
      } else {
        QTest::keyClick(edit, Qt::Key_Return);
      }
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(PCMac(0), c.bytes);
    EXPECT_EQ(PCMac(1), Bytes(inicial, inicial + 6));
    EXPECT_EQ(TextosCajas(), c.mensajes);
  }
}

// A MAC out of its limits keeps the editor open with the message; the text
// editor likewise with a text too long, then stores the padded field.
TEST_F(EditoresDirecciones, AFailedCheckKeepsTheEditorOpen) {
  {
    // The braces end this dialog and its locals before the text editor below is opened.
    QRect celda = kCelda;
    QPoint punto;
    int status = -1;
    CDDIR_MACDialog d(&ventana, mac, &celda, &punto, 0, &status, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(d.Control());
    bool abierto = false;
    Ejecuta(d, [&] {
      // One below the lower limit, which ends in 10. The hyphens are left out because the box
      // supplies them.
      edit->setText("001A2B00000F");
      QTest::keyClick(edit, Qt::Key_Return);
      // Visibility has to be read here, between the refused Return and the Escape; once Ejecuta()
      // returns the dialog is closed in either case.
      abierto = d.isVisible();
      // After a refusal the whole text is selected, so the next key typed replaces it.
      EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString());
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_TRUE(abierto);
    EXPECT_EQ(status, CANCELAR);
    EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Menor que el mínimo"});
  }
  // Drops the MAC message, so that the later check sees only what the text editor reports.
  host().Clear();
  QRect celda = kCelda;
  QPoint punto;
  int status = -1;
  CDOS8XASCIIDialog d(&ventana, texto, &celda, &punto, 0, &status);
  auto* edit = qobject_cast<QLineEdit*>(d.Control());
  ASSERT_NE(edit, nullptr);
  // The stored Windows-1252 byte F1 comes back as "ñ", so the conversion is checked on the way in
  // as well as on storing.
  EXPECT_EQ(edit->text().toStdString(), "Año 1");
  bool abierto = false;
  Ejecuta(d, [&] {
    // Nine characters, one too many for a long_max of 9. The refused Return and the accepted Tab
    // happen in a single run of the dialog, which shows it can still be used after a failure.
    edit->setText("ABCDEFGHI");
    QTest::keyClick(edit, Qt::Key_Return);
    abierto = d.isVisible();
    edit->setText("ABC");
    QTest::keyClick(edit, Qt::Key_Tab);
  });
  EXPECT_TRUE(abierto);
  EXPECT_EQ(status, ACEPTAR_SIGUIENTE);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Cadena demasiado larga(máximo=8)"});
  EXPECT_EQ(PCTexto(), Campo128("ABC     "));
  EXPECT_EQ(texto->bits_diff, 1u);
}

// Searches depth first in child order and returns the first setting whose `acro_aju` matches, or
// null if there is none. A null group or one without children simply ends the search, and children
// of other kinds are skipped.
NODO_AJUSTE* AjusteAcro(GRUPO_AJUSTES* g, const std::string& acro) {
  for (int32_t i = 0; g != nullptr && g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
      if (acro == a->acro_aju) return a;
    } else if (g->hijos[i].tipo == D_GRUPO_AJUSTES) {
      if (NODO_AJUSTE* a = AjusteAcro(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p), acro)) return a;
    }
  }
  return nullptr;
}

// The samples' eight-character text, typed in its editor: padded on the
// SEF and XUM devices, as typed on the HAZ one.
class EditorTextoMuestras : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    InicGestorInterno();
  }
};

// Repeats the padding rule on devices built from sample profiles, where the kind and long_max come
// from the loaded model instead of being set by the test.
TEST_F(EditorTextoMuestras, TheSamplesShortTextIsPaddedByDeviceKind) {
  const struct {
    const char* perfil;
    int32_t tipo_equipo;
    Bytes campo;
  } casos[] = {
      {"PDVF1000_texto.prp", TIPO_SEF, Campo128("XY      ")},
      {"RQMA4000_texto.prp", TIPO_XUM, Campo128("XY      ")},
      {"WUD21000_texto.prp", TIPO_HAZ, Campo128("XY")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.perfil);
    const std::string path = std::string(SETARA_DIR_DATOS) + "/pruebas/" + c.perfil;
    auto s = std::make_unique<prueba::SesionEmulada>(std::vector<prueba::EquipoEmulado>{{1, path, ""}});
    ASSERT_TRUE(s->Construye());
    LOGICAL_DEVICE* ld = s->ld();
    ASSERT_NE(ld, nullptr);
    // Must run before the editor opens: it fills in the default "ABC" that the box is expected to
    // show.
    PonValoresPorDefectoLD(ld);
    // Confirms that the profile gives the kind the case assumes, since the padding expected below
    // depends on it.
    EXPECT_EQ(ld->tipo_equipo, c.tipo_equipo);
    NODO_AJUSTE* a = AjusteAcro(ld->p_grp_ajs, "IAJSTEXTOCORTO");
    ASSERT_NE(a, nullptr);
    // With 9 here, "XY" is padded with 6 blanks to 8 characters on the SEF and XUM samples.
    EXPECT_EQ(a->inf_adic.p_adic_OS8XAscii->long_max, 9);
    QWidget ventana;
    ventana.setGeometry(100, 100, 400, 200);
    ventana.show();
    QRect celda(150, 150, 120, 20);
    int status = -1;
    // No point is passed because this edit ends with Return, not with a press elsewhere.
    CDOS8XASCIIDialog d(&ventana, a, &celda, nullptr, 0, &status);
    auto* edit = qobject_cast<QLineEdit*>(d.Control());
    ASSERT_NE(edit, nullptr);
    // The editor shows the stored field up to its terminator (the default
    // comes padded from the model).
    const auto* campo = reinterpret_cast<const char*>(a->inf_adic.p_adic_OS8XAscii->p_datos_PC);
    EXPECT_EQ(edit->text().toStdString(), std::string(campo));
    // Trimmed because the default may carry its padding blanks into the box.
    EXPECT_EQ(edit->text().trimmed().toStdString(), "ABC");
    QTimer::singleShot(0, &d, [&] {
      edit->setText("XY");
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(d.Ejecuta(), ACEPTAR);
    const uint8_t* pc = a->inf_adic.p_adic_OS8XAscii->p_datos_PC;
    // Compares the full field: on the HAZ sample this also proves that nothing of the longer
    // default is left after "XY".
    EXPECT_EQ(Bytes(pc, pc + 128), c.campo);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
