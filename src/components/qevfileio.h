#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_access.h"

namespace mirut {

// What stood at a file name when it was read or written, so that a later write can tell whether
// someone else has changed the file since.
struct TFileStamp {
  std::string fileName;          // FileName at the time, as it was given
  bool present = false;          // a regular file stood there
  std::uint64_t size = 0;        // the file's size and modification time (platform::FileState)
  std::int64_t modified = 0;
  std::optional<std::uint64_t> hash;  // ContentHash of its bytes; none when they could not be read

  // What stands at path now, without a hash: the caller knows which bytes those are.
  static TFileStamp Of(const std::string& path);
};

// A hash of a file's bytes that tells one content from another (64-bit FNV-1a): not for keeping
// out anyone who means to collide it, only for noticing a change.
std::uint64_t ContentHash(const unsigned char* data, std::size_t size);

// One whole file held in memory, with little-endian accessors at Offset + a relative position.
// Failures never leave the component as exceptions: ReadFile and WriteFile return false, getters
// return 0, and the failure's text goes to ErrMsg, which a success leaves as it was.
//
// Positions outside the image: an effective position below 0 reads 0 and writes nothing; a
// write past the end lengthens the image (the gap, if any, is zero bytes); a getter partly past
// the end reads the bytes inside the image and counts the others as 0.
class TQevFileDump {
 public:
  TQevFileDump() = default;
  TQevFileDump(const TQevFileDump&) = delete;
  TQevFileDump& operator=(const TQevFileDump&) = delete;

  std::string FileName;     // the file ReadFile loads and WriteFile writes
  std::int32_t Offset = 0;  // added to the position of every accessor
  std::string ErrMsg;       // text of the latest failure
  // What the image holds of the file at FileName, for the next write to compare with: after a
  // successful ReadFile or WriteFile, the file as it was read or written. A failed ReadFile of
  // the name the image was last read from or written to leaves that; one of another name gives
  // what it found there (missing, or held: no hash). None before either.
  std::optional<TFileStamp> Stamp;

  // Replaces the image with the whole file. On failure the image stays exactly as it was.
  bool ReadFile();
  // Creates or replaces the file with the whole image, flushed to the disk; a failure leaves the
  // file as it was.
  bool WriteFile();
  // The same, within what guard lets the write replace and with the copies it names; result
  // tells what became of the file and of them (platform::WriteSaveFile).
  bool WriteFile(const platform::SaveWriteGuard& guard, platform::SaveWriteResult& result);

  std::uint8_t GetDataAsUChar(int position);
  std::uint16_t GetDataAsUShort(int position);
  std::uint32_t GetDataAsUInt(int position);
  // The value comes first, the position second.
  void SetDataAsUChar(std::uint8_t value, int position);
  void SetDataAsUShort(std::uint16_t value, int position);
  void SetDataAsUInt(std::uint32_t value, int position);

  // The same bytes seen as signed integers and as an IEEE single; no editor uses them.
  std::int32_t GetDataAsInt(int position);    // 4 bytes
  float GetDataAsFloat(int position);         // 4 bytes
  std::int16_t GetDataAsShort(int position);  // 2 bytes
  std::int8_t GetDataAsChar(int position);    // 1 byte
  std::int32_t GetDataAsLong(int position);   // 4 bytes: a long of the platform the files come from
  void SetDataAsInt(std::int32_t value, int position);
  void SetDataAsFloat(float value, int position);
  void SetDataAsShort(std::int16_t value, int position);
  void SetDataAsChar(std::int8_t value, int position);
  void SetDataAsLong(std::int32_t value, int position);

  // Length of the image in bytes.
  std::size_t GetSize() const { return image_.size(); }

 private:
  // Stamp from what stands at FileName now; holdsTheImage: its bytes are the image's.
  void Restamp(bool holdsTheImage);
  std::uint32_t Load(int position, int width) const;
  void Store(std::uint32_t value, int position, int width);

  std::vector<unsigned char> image_;
  // The stamp of the file the image's bytes were last read from or written to.
  std::optional<TFileStamp> imageStamp_;
};

}  // namespace mirut
