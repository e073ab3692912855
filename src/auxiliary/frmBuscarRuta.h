// frmBuscarRuta: the dialog in which the user points at the MySQL installation directory. OK
// accepts a directory only when "\bin\mysql.exe" exists under it; the directory then goes into
// MySqlDir. Nothing in the launcher opens it: a caller calls Show(), which returns once the
// dialog has closed, and then reads Error_Busqueda (0 accepted, 100 cancelled) and, after
// acceptance, MySqlDir.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/SearchPathDialog.h"

namespace palvero {

inline constexpr int16_t kBusquedaAceptada = 0;
inline constexpr int16_t kBusquedaCancelada = 100;

class frmBuscarRuta : public SearchPathDialogEvents {
 public:
  // mySqlDir is the MySqlDir field of the environment record; the dialog only writes it. The
  // desktop shows the refusal message and serves the file utility class.
  frmBuscarRuta(SearchPathDialog& ventana, FileSystem& fileSystem, Desktop& desktop,
                std::string& mySqlDir);

  // Opens the dialog and returns when it has closed.
  void Show();

  // Outcome of the search; stays 0 while the dialog is open and when its frame closes it.
  int16_t Error_Busqueda = kBusquedaAceptada;

  void Form_Load() override;
  void DriveBuscar_Change() override;
  void DirBuscar_Change() override;
  void cmdAceptar_Click() override;
  void cmdCancelar_Click() override;

 private:
  SearchPathDialog& ventana_;
  FileSystem& fileSystem_;
  Desktop& desktop_;
  std::string& mySqlDir_;
};

}  // namespace palvero
