#pragma once

class QMessageBox;
class QWidget;

// Puts a widget (a text field, a pop-up) into an alert between its texts and its buttons, as a
// platform alert's accessory view. The alert takes ownership.
namespace AlertAccessory {

void attach(QMessageBox& alert, QWidget* accessory);

} // namespace AlertAccessory
