#include "components/qevfileio.h"

#include <bit>
#include <new>
#include <stdexcept>

#include "platform/file_access.h"
#include "platform/folders.h"

namespace mirut {

namespace {

// The file layer's texts; the file's name stands between the two halves, as it is, blanks and all.
constexpr const char* kFile = "ﾌｧｲﾙ ";
constexpr const char* kCannotOpen = " は開けません";
constexpr const char* kCannotCreate = " を作成できません";
constexpr const char* kReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
constexpr const char* kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
constexpr const char* kNoMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";

std::string MessageFor(platform::FileStatus status, const std::string& name) {
  using platform::FileStatus;
  switch (status) {
    case FileStatus::kOk: break;
    case FileStatus::kCannotOpen: return kFile + name + kCannotOpen;
    case FileStatus::kCannotCreate: return kFile + name + kCannotCreate;
    case FileStatus::kReadError: return kReadError;
    case FileStatus::kWriteError: return kWriteError;
    case FileStatus::kNoMemory: return kNoMemory;
    case FileStatus::kChangedOnDisk: return "ファイル「" + name + "」は、読み込んだ後にほかのプログラムが書き換えました。書き込んでいません。";
  }
  return {};
}

}  // namespace

std::uint64_t ContentHash(const unsigned char* data, std::size_t size) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

bool TQevFileDump::ReadFile() {
  platform::FileStatus status = platform::FileStatus::kNoMemory;
  try {
    status = platform::ReadWholeFile(FileName, image_);
  } catch (const std::bad_alloc&) {
  }
  if (status == platform::FileStatus::kOk) {
    Restamp(true);
    return true;
  }
  ErrMsg = MessageFor(status, FileName);
  // The image still holds the bytes read from or written to this name before: the next write
  // must compare with those, or a change made since would pass for none once the failed read
  // had taken the file's new size and time.
  try {
    if (imageStamp_ && imageStamp_->fileName == FileName) {
      Stamp = imageStamp_;
    } else {
      Restamp(false);
    }
  } catch (const std::bad_alloc&) {
    Stamp.reset();
  }
  return false;
}

bool TQevFileDump::WriteFile() {
  platform::SaveWriteResult result;
  return WriteFile(platform::SaveWriteGuard{}, result);
}

bool TQevFileDump::WriteFile(const platform::SaveWriteGuard& guard, platform::SaveWriteResult& result) {
  result = {};
  result.status = platform::FileStatus::kNoMemory;
  try {
    result = platform::WriteSaveFile(FileName, image_.data(), image_.size(), guard);
  } catch (const std::bad_alloc&) {
  }
  if (result.status != platform::FileStatus::kOk) {
    ErrMsg = MessageFor(result.status, FileName);
    return false;
  }
  // The next write compares with what this one left, not with what was read before it.
  Restamp(true);
  return true;
}

TFileStamp TFileStamp::Of(const std::string& path) {
  TFileStamp stamp;
  stamp.fileName = path;
  if (const std::optional<platform::FileState> state = platform::RegularFileState(path)) {
    stamp.present = true;
    stamp.size = state->size;
    stamp.modified = state->modified;
  }
  return stamp;
}

// Looked at after the bytes were read or written: a change in between shows as a hash that
// does not match.
void TQevFileDump::Restamp(bool holdsTheImage) {
  try {
    TFileStamp stamp = TFileStamp::Of(FileName);
    if (stamp.present && holdsTheImage) stamp.hash = ContentHash(image_.data(), image_.size());
    if (holdsTheImage) imageStamp_ = stamp;
    Stamp = std::move(stamp);
  } catch (const std::bad_alloc&) {
    Stamp.reset();  // nothing known: the next write is not compared
    if (holdsTheImage) imageStamp_.reset();
  }
}

// Offset + position can leave the 32-bit range, so it is formed in 64 bits.
std::uint32_t TQevFileDump::Load(int position, int width) const {
  const std::int64_t at = std::int64_t{Offset} + position;
  if (at < 0) return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    const auto p = static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(i);
    if (p < image_.size()) value |= std::uint32_t{image_[static_cast<std::size_t>(p)]} << (8 * i);
  }
  return value;
}

void TQevFileDump::Store(std::uint32_t value, int position, int width) {
  const std::int64_t at = std::int64_t{Offset} + position;
  if (at < 0) return;
  const auto end = static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(width);
  if (end > image_.size()) {
    try {
      if (end > image_.max_size()) throw std::length_error("image");
      image_.resize(static_cast<std::size_t>(end));  // all or nothing: the image is kept on failure
    } catch (const std::bad_alloc&) {
      ErrMsg = kNoMemory;
      return;
    } catch (const std::length_error&) {
      ErrMsg = kNoMemory;
      return;
    }
  }
  for (int i = 0; i < width; ++i) {
    image_[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)] =
        static_cast<unsigned char>(value >> (8 * i));
  }
}

std::uint8_t TQevFileDump::GetDataAsUChar(int position) {
  return static_cast<std::uint8_t>(Load(position, 1));
}
std::uint16_t TQevFileDump::GetDataAsUShort(int position) {
  return static_cast<std::uint16_t>(Load(position, 2));
}
std::uint32_t TQevFileDump::GetDataAsUInt(int position) { return Load(position, 4); }

void TQevFileDump::SetDataAsUChar(std::uint8_t value, int position) { Store(value, position, 1); }
void TQevFileDump::SetDataAsUShort(std::uint16_t value, int position) { Store(value, position, 2); }
void TQevFileDump::SetDataAsUInt(std::uint32_t value, int position) { Store(value, position, 4); }

std::int32_t TQevFileDump::GetDataAsInt(int position) {
  return static_cast<std::int32_t>(Load(position, 4));
}
float TQevFileDump::GetDataAsFloat(int position) { return std::bit_cast<float>(Load(position, 4)); }
std::int16_t TQevFileDump::GetDataAsShort(int position) {
  return static_cast<std::int16_t>(Load(position, 2));
}
std::int8_t TQevFileDump::GetDataAsChar(int position) {
  return static_cast<std::int8_t>(Load(position, 1));
}
std::int32_t TQevFileDump::GetDataAsLong(int position) {
  return static_cast<std::int32_t>(Load(position, 4));
}

void TQevFileDump::SetDataAsInt(std::int32_t value, int position) {
  Store(static_cast<std::uint32_t>(value), position, 4);
}
void TQevFileDump::SetDataAsFloat(float value, int position) {
  Store(std::bit_cast<std::uint32_t>(value), position, 4);
}
void TQevFileDump::SetDataAsShort(std::int16_t value, int position) {
  Store(static_cast<std::uint16_t>(value), position, 2);
}
void TQevFileDump::SetDataAsChar(std::int8_t value, int position) {
  Store(static_cast<std::uint8_t>(value), position, 1);
}
void TQevFileDump::SetDataAsLong(std::int32_t value, int position) {
  Store(static_cast<std::uint32_t>(value), position, 4);
}

}  // namespace mirut
