#include "sessions/gestor_interno.h"

#include "protocol/Procome30.h"

void InicGestorInterno() {
  InstalaConexionP30();
}
