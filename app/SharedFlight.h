// A flight shared as a file or a link: the replay text of a kept flight, compressed and
// sealed in a small envelope, so another player's game (on the desktop or in a browser)
// can play it in its viewer, and anything else is told apart before it is played.
//
// The file ("*.vflight"), all integers little-endian:
//
//   0  "VFLT"            tells a shared flight from any other file
//   4  format            kSharedFlightFormat; a larger one is refused as newer
//   5  packing           0 stored as it is, 1 compressed (see below)
//   6  text length       u32, the replay text's bytes (at most kMaxSharedFlightText)
//  10  payload length    u32, the bytes after the header
//  14  payload CRC-32    of the payload
//  18  header CRC-32     of bytes 0..17
//  22  payload
//
// The magic and the format byte keep their place in every later format, so an older game
// can always say "newer" rather than "damaged". The header's own checksum makes its
// lengths trustworthy: a file shorter than it says is cut short, any other change damaged.
//
// A link carries the same bytes as base64url (no padding) after "#flight=".
//
// The compression is our own and fully deterministic (integers only): an LZ77 pass over
// the whole text (matches up to 273 bytes, at any distance, and a cheap repeat of the last
// distance, which the columns of a replay's input lines make common) coded with an
// adaptive binary range coder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace app {

/// The envelope's format, written by this game.
constexpr uint8_t kSharedFlightFormat = 1;
/// The largest replay text a shared flight holds: the largest flight the game keeps.
constexpr size_t kMaxSharedFlightText = 8u << 20;
constexpr size_t kSharedFlightHeader = 22;
/// The largest file opened: a flight stored as it is, and its header. Anything larger is
/// refused before it is read.
constexpr size_t kMaxSharedFlightFile = kMaxSharedFlightText + kSharedFlightHeader;
/// The longest link's flight part (after "#flight="): 65000 characters, about 48 KiB of
/// packed flight. A minute of flying with a finger on the stick all the while takes some
/// 28000, so mission 1 fits with room to spare. Chromium takes links of 2 MB and Firefox
/// and Safari far more than this; the bound is what a message takes: a WhatsApp message
/// (65536 characters) and an e-mail. Messengers with short messages (Slack's 40000,
/// Telegram's 4096, SMS) need the file. A longer flight is shared as a file only.
constexpr size_t kMaxFlightLinkChars = 65000;
/// What comes before the flight in a link.
constexpr std::string_view kFlightLinkKey = "#flight=";

/// Why a shared flight was refused.
enum class FlightRefusal {
    None,
    Empty,
    CutShort,
    Damaged,
    Foreign,
    Newer,
    OtherVersion,
    TooLarge,
    Unreadable,
};

/// A shared flight opened: its replay text, or why it was refused, in a player's words.
struct OpenedFlight {
    std::string text;
    FlightRefusal refusal = FlightRefusal::None;
    std::string message;
    bool ok() const { return refusal == FlightRefusal::None; }
};

/// The envelope of a replay text; "" when the text is empty or larger than a shared
/// flight may be.
std::string packFlight(std::string_view replayText);
/// Opens an envelope (a file's bytes): the replay text, checked to be one this game plays.
OpenedFlight unpackFlight(std::string_view bytes);

/// The flight part of a link (after "#flight="): "" when the flight is too large for a link
/// (share the file instead).
std::string flightLink(std::string_view packed);
/// Opens the flight part of a link (with or without the leading "#flight=").
OpenedFlight openFlightLink(std::string_view link);

/// A shared flight's file: ends in ".vflight" or begins as one does.
bool isFlightFile(const std::string& path);
/// Opens a shared flight's file; its size is checked before anything is read.
OpenedFlight readFlightFile(const std::string& path);
/// The name a flight shared at `when` (local time) is given: "flight-YYYYMMDD-HHMMSS.vflight".
std::string flightFileName(std::time_t when);
/// Writes a packed flight as a new file in `dir` under flightFileName(when), or with "-2",
/// "-3" ... before the extension: never over another file. The path, or "" with `error`.
std::string writeFlightFile(const std::string& dir, std::string_view packed, std::time_t when,
                            std::string& error);

/// The player's words for a refusal ("" for None).
std::string refusalMessage(FlightRefusal why);

/// The pieces, for tests and tools.
uint32_t crc32(std::string_view bytes);
std::string compressText(std::string_view text);
/// False when `packed` does not give exactly `size` bytes (nothing is made beyond `size`).
bool decompressText(std::string_view packed, size_t size, std::string& out);
std::string toBase64Url(std::string_view bytes);
/// False on a character outside the alphabet; a lone trailing character (a cut link) is
/// dropped.
bool fromBase64Url(std::string_view text, std::string& out);

} // namespace app
