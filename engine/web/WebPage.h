// What the browser build asks of its page: URL flags, links, the clipboard, and keeping
// the save folder (an IndexedDB-backed file system at kSaveDir) in step with IndexedDB.
// Only the web front end and its app loop include this.
#pragma once

#include <string>

namespace engine::web {

/// The folder the page mounts on IndexedDB before the game starts; the save file lives here.
inline constexpr const char* kSaveDir = "/save";

/// The folder the page keeps the game's flights in (engine/web/page/flights.js): read back
/// from IndexedDB before the game starts, in a database apart from the save's.
inline constexpr const char* kFlightDir = "/flights";
/// The game changed the flight file `file` in kFlightDir (written or removed): the page
/// stores it in IndexedDB (or drops it, with a log line, when the browser will not).
void flightChanged(const std::string& file);

/// `?NAME=N` in the page's address as a number; `missing` when it is not there.
int pageFlag(const char* name, int missing);
/// `?NAME=TEXT` in the page's address; "" when it is not there.
std::string pageText(const char* name);
/// Open a link in a new tab (the caller checks it first).
void openLink(const std::string& url);
/// Hand text to the clipboard; false when the page may not.
bool copyText(const std::string& text);
/// Write what changed in the save folder to IndexedDB, now if nothing is being written,
/// else as soon as the write in flight ends. Cheap when nothing changed: call every frame.
void persistSave();
/// True once the save folder's last change has reached IndexedDB.
bool saveSettled();
/// True while IndexedDB refuses the folder's writes (its quota is used up, say); they are
/// retried every two seconds meanwhile.
bool saveRefused();
/// True while no write may reach IndexedDB this session: it holds records that could not be
/// read back (nor set aside), which a write of the folder would delete.
bool saveHeld();
/// Tell the page the game drew its first frame (it takes its loading screen away).
void firstFrameDrawn();
/// Whether the browser can vibrate the device (navigator.vibrate), and one vibration.
bool canVibrate();
void vibrate(int ms);

} // namespace engine::web
