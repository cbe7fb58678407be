#pragma once

#include <QKeySequence>
#include <QObject>
#include <memory>

class GlobalShortcutPrivate;

// One system-wide hot key: it works while another program has the focus.
// A combination is held by at most one object; a second object asking for
// it, or a combination another program holds, makes setShortcut fail.
class GlobalShortcut : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QKeySequence shortcut READ shortcut WRITE setShortcut)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    explicit GlobalShortcut(QObject *parent = nullptr);
    ~GlobalShortcut() override;

    QKeySequence shortcut() const;
    bool setShortcut(const QKeySequence &sequence);
    // Releases the combination; false if this object held none or the
    // system refused to let it go (the object forgets it all the same).
    bool unsetShortcut();
    bool isEnabled() const;
    // Whether the system grants the combination to this object now.
    bool isRegistered() const;

public slots:
    void setEnabled(bool enabled = true);
    void setDisabled(bool disabled = true);

signals:
    // The combination was pressed while the object is enabled.
    void activated(GlobalShortcut *self);

private:
    friend class GlobalShortcutPrivate;
    std::unique_ptr<GlobalShortcutPrivate> d;
};
