/*
 * Builds the fixed toolbar shown over the page in safe mode: one wrapping label, whose text
 * depends on whether the safe start followed crashed starts, and a Restart Normally button. The
 * button only emits restartNormallyRequested; what restarting means is up to whoever connects to
 * that signal.
 */
#include "diagnostics/safemodebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr char BarStyle[] = "SafeModeBar { background-color: #fff3cd; border: none; border-bottom: 1px solid #e6c86e; }"
                            "SafeModeBar QLabel { color: #4d3800; }";
}

SafeModeBar::SafeModeBar(bool afterCrashes, QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("safeModeBar"));
    setWindowTitle(tr("Safe Mode"));
    setMovable(false);
    setFloatable(false);
    // Without a context menu the user cannot hide the bar through the toolbar menu; it also cannot
    // be moved or floated.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A QToolBar subclass paints a style-sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(BarStyle));

    // Label and button sit in one content widget with their own layout, so the label, given
    // stretch 1, takes the spare width and wraps while the button keeps its size.
    auto *content = new QWidget(this);
    auto *label = new QLabel(content);
    label->setWordWrap(true);
    label->setText(afterCrashes ? tr("Kestrelhub closed unexpectedly twice right after starting, so it runs in safe "
                                     "mode: without graphics acceleration, global hot keys, the update check and your "
                                     "own spelling dictionary. Your settings are unchanged.")
                                : tr("Kestrelhub runs in safe mode: without graphics acceleration, global hot keys, "
                                     "the update check and your own spelling dictionary. Your settings are "
                                     "unchanged."));
    auto *restart = new QPushButton(tr("Restart Normally"), content);
    restart->setObjectName(QStringLiteral("restartNormally"));
    connect(restart, &QPushButton::clicked, this, &SafeModeBar::restartNormallyRequested);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(label, 1);
    layout->addWidget(restart);
    addWidget(content);
}
