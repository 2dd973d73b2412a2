#pragma once
// The values of the address and text editors of the settings list, as bytes
// of one table's element, with their checks; they read plain text so that
// acceptance runs and is tested without widgets. The editors themselves are
// declared with the other setting types in tiposdlgs_ajs.h.

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

class QLineEdit;
struct NODO_AJUSTE;

// The four fields of an address, first field first; a blank field is 0.
std::vector<uint8_t> ValorDireccionIP(const std::string (&campos)[4]);

// A DDIR_MAC text ("00-1A-2B-3C-4D-5E") checked against the setting's
// mac_min and mac_max, with messages when con_mensajes; its six bytes.
bool ValorDireccionMAC(const NODO_AJUSTE* p_ajuste, const std::string& texto, bool con_mensajes,
                       std::vector<uint8_t>* valor);

// A DOS8XASCII text, shorter than long_max characters (and than the
// 128-byte field: a longer limit would be cut silently), as its field; on
// SEF and XUM devices padded with blanks to exactly long_max - 1 characters.
bool ValorTexto8X(const NODO_AJUSTE* p_ajuste, const std::string& texto, bool con_mensajes,
                  std::vector<uint8_t>* valor);

// The address control of the IP editor: four fields, first field first,
// that take only 0 to 255; "." or a third digit moves to the next field.
class CControlIP : public QWidget {
 public:
  explicit CControlIP(QWidget* padre);
  QLineEdit* Campo(int i) const { return campos_[i]; }
  void PonDireccion(const uint8_t direccion[4]);
  std::vector<uint8_t> Direccion() const;

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QLineEdit* campos_[4] = {};
};
