// frmMain: the program's window. It owns the run state, the status list and
// the code converter, creates the three dialogs after itself, and runs one
// conversion at a time on the user-interface thread.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "app/main_form.h"

class QPushButton;

namespace lw::gui {

class PlacementKeeper;
class TStatusMemo;
class TfrmProperty;
class TfrmNewMsg;
class TfrmPreView;

class TfrmMain : public QWidget, public MainForm {
  Q_OBJECT

 public:
  explicit TfrmMain(const MainConfig& config, QWidget* parent = nullptr);
  ~TfrmMain() override;

  TStatusMemo* memStatus;
  QPushButton* btnProperty;
  QPushButton* btnStart;
  QPushButton* btnClose;

  TfrmProperty* frmProperty() const { return frmProperty_; }
  TfrmNewMsg* frmNewMsg() const { return frmNewMsg_; }
  TfrmPreView* frmPreView() const { return frmPreView_; }

  bool btnStartClick() override;
  void btnPropertyClick();
  void btnCloseClick() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void FormShow();

  PropertyForm& properties() override;
  NewMessagePrompt& newMessageDialog() override;
  void RestorePlacement() override;
  void SavePlacement() override;
  void FlushStatus() override;
  void ShowCaption(const std::string& caption) override;
  void PumpDuringRun() override;

  TfrmProperty* frmProperty_ = nullptr;
  TfrmNewMsg* frmNewMsg_ = nullptr;
  TfrmPreView* frmPreView_ = nullptr;
  PlacementKeeper* mainPlacement_ = nullptr;
  PlacementKeeper* propertyPlacement_ = nullptr;

  bool shown_ = false;
};

}  // namespace lw::gui
