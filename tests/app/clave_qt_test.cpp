/*
 * Drives the password dialog of UiHostQt, once straight through AskPassword and twice through
 * PeticionClaveEquipo, which reaches the host installed with SetUiHost. The AlAbrirModal handler
 * is registered before the call that opens the dialog, because that call waits for the dialog and
 * the handler is what fills the fields and presses the button. Where a test installs its local
 * host, it puts the previous one back before that host is destroyed.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "comms/clave_equipo.h"
#include "tests/app/prueba_qt.h"

namespace {

class ClaveQt : public prueba::PruebaQt {};

TEST_F(ClaveQt, PasswordDialogHidesWhatIsTypedAndHandsItOver) {
  UiHostQt host;
  platform::PasswordPromptRequest peticion;
  peticion.title = "Dirección: 7";
  peticion.ask_user = true;
  peticion.user_label = "Usuario:";
  peticion.password_label = "Clave:";
  bool ocultos = false;
  QString titulo;
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    auto* usuario = qobject_cast<QLineEdit*>(ItemDialogo(w, 1029));
    auto* clave = qobject_cast<QLineEdit*>(ItemDialogo(w, 1028));
    ASSERT_NE(usuario, nullptr);
    ASSERT_NE(clave, nullptr);
    // The user name is hidden as well as the password, so both edits must be in password mode.
    ocultos = usuario->echoMode() == QLineEdit::Password && clave->echoMode() == QLineEdit::Password;
    usuario->setText("operador");
    clave->setText("s3cr3t0");
    qobject_cast<QPushButton*>(ItemDialogo(w, IDOK))->click();
  });
  platform::PasswordPromptAnswer respuesta;
  EXPECT_EQ(host.AskPassword(peticion, &respuesta), IDOK);
  EXPECT_EQ(titulo, QString::fromUtf8("Dirección: 7"));
  EXPECT_TRUE(ocultos);
  EXPECT_EQ(respuesta.user.view(), "operador");
  EXPECT_EQ(respuesta.password.view(), "s3cr3t0");
}

TEST_F(ClaveQt, CancelLeavesTheAnswerEmptyAndTheDeviceBufferUntouched) {
  UiHostQt host;
  platform::UiHost* anterior = platform::SetUiHost(&host);
  prueba::AlAbrirModal([](QWidget* w) {
    EXPECT_EQ(ItemDialogo(w, 1029), nullptr);  // password only: no user field
    qobject_cast<QLineEdit*>(ItemDialogo(w, 1028))->setText("12345678");
    qobject_cast<QPushButton*>(ItemDialogo(w, IDCANCEL))->click();
  });
  uint8_t clave[128];
  // The 0x55 fill tells an untouched buffer from one that was cleared or written.
  std::memset(clave, 0x55, sizeof clave);
  EXPECT_FALSE(PeticionClaveEquipo(3, clave, nullptr, true));
  EXPECT_EQ(clave[0], 0x55);
  platform::SetUiHost(anterior);
}

TEST_F(ClaveQt, DevicePromptThroughTheWindowFillsTheBuffer) {
  UiHostQt host;
  platform::UiHost* anterior = platform::SetUiHost(&host);
  QString texto;
  prueba::AlAbrirModal([&](QWidget* w) {
    texto = qobject_cast<QLabel*>(ItemDialogo(w, 1180))->text();
    qobject_cast<QLineEdit*>(ItemDialogo(w, 1028))->setText("1234");
    qobject_cast<QPushButton*>(ItemDialogo(w, IDOK))->click();
  });
  uint8_t clave[128];
  std::memset(clave, 0x55, sizeof clave);
  EXPECT_TRUE(PeticionClaveEquipo(3, clave, nullptr, false));
  EXPECT_TRUE(texto.contains(QString::fromUtf8("Clave errónea")));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(clave), 4), "1234");
  // "1234" takes clave[0] to clave[3]; a 0 in clave[4] cannot be left over from the 0x55 fill, so
  // the call wrote the terminator.
  EXPECT_EQ(clave[4], 0);
  platform::SetUiHost(anterior);
}

}  // namespace
