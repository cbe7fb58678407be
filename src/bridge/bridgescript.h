#pragma once

#include <QString>

// The source of the "_kestrelhub_webchannel" user script: the Qt WebChannel
// client, kept out of the page's globals, a loop that binds the page's
// channel objects to the globals the web app calls, a stand-in for the
// browser's Notification, and the list of files already downloaded.
namespace BridgeScript {

// The fixed part, with "%1" where the web channel client goes.
QString templateText();

// The whole script from the web channel client's text and the finished file
// keys, already written as array elements ("'key',"...).
QString compose(const QString &webChannelClient, const QString &finishedKeyElements);

// The script as installed: the client from ":/html/qwebchannel.js" and the
// keys from the download records as they are now.
QString build();

} // namespace BridgeScript
