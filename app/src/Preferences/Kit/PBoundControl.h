#pragma once

#include <QWidget>

// A control that shows a bound setting. The preferences window calls refresh() on every control
// after any setting changes, so a change made elsewhere (a hotkey, a reset) shows at once; the
// widget itself stays, so focus and an open list survive.
class PBoundControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Re-reads the bound value and shows it, without writing anything back.
    virtual void refresh() = 0;

    // Refreshes every bound control inside `root`.
    static void refreshAll(QWidget* root);
};
