#pragma once
// The "Comunicaciones" dialog of long transfers: while a transfer opens the
// cancel (platform/cancel_source.h), it stands over the disabled main window
// with an animation, "Cancelar" and "Minimizar". The program has one; its
// window is made when a transfer opens it and goes when the transfer closes.

#include <QDialog>
#include <QPointer>

#include <memory>

#include "platform/cancel_source.h"

class QWidget;

class CCancelDlg : public platform::CancelObserver {
 public:
  CCancelDlg() = default;
  ~CCancelDlg() override;

  // The main window disabled under the dialog (the frame gives it).
  void PonVentanaPrincipal(QWidget* principal);
  QWidget* VentanaPrincipal() const { return principal_; }

  void CancelOpened(bool receiving) override;
  void CancelClosed() override;
  // Lets Qt's pending events run (the transfer's polling).
  void CancelPolled() override;

  bool HayDlgCancelar() const { return dialogo_ != nullptr; }
  // Enables the dialog again and makes it the active window.
  void ReactivaDlgCancelar();
  // The window while open (tests, pictures).
  QDialog* Dialogo() const { return dialogo_.get(); }
  // 1 receiving, 0 sending.
  int Modo() const { return modo_; }

  // "Cancelar" or Escape: only the flag; the transfer closes the dialog.
  void Cancela();
  // Gives the main window back and minimises it; the transfer goes on.
  void Minimiza();

 private:
  class Ventana;
  class Vigia;
  QPointer<QWidget> principal_;
  std::unique_ptr<QDialog> dialogo_;
  std::unique_ptr<Vigia> vigia_;
  int modo_ = 0;
};

// The program's one dialog; installed as the cancel's observer.
CCancelDlg& DlgCancelar();
void InstalaDlgCancelar(QWidget* principal);
void QuitaDlgCancelar();
bool HayDlgCancelar();
void ReactivaDlgCancelar();
