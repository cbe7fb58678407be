/*
 * Opens the clicked message through the app, then closes its pop-up.
 */
#include "notify/notifation.h"

#include "app/webapplication.h"

void Notifation::msgClicked()
{
    khApp->gotoMessage(id);
    emit closeMsg();
}
