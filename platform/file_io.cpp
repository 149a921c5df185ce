#include "platform/file_io.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoding/sjis_literals.h"
#include "platform/code_page.h"
#include "platform/file_error.h"
#include "platform/path_rules.h"

namespace lw {

namespace {

constexpr std::size_t kReadBufferSize = 1 << 20;
constexpr std::size_t kMinReadBufferSize = 4096;
constexpr std::size_t kWriteBufferSize = 1 << 20;

[[noreturn]] void ThrowNotRegularFile(const std::string& path) {
  throw FileError(FormatMessage(sjis::kErrNotRegularFile, Utf8ToSjis(path)), 0);
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (valid()) os::CloseQuietly(file_);
    file_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (valid()) os::CloseQuietly(file_);
}

os::NativeFile FileHandle::release() {
  os::NativeFile file = file_;
  file_ = os::kNoFile;
  return file;
}

void FileHandle::Close() {
  if (!valid()) return;
  os::Close(release());
}

FileHandle OpenForReading(const std::string& path) { return FileHandle(os::Open(path, os::OpenFor::Reading)); }

std::uint64_t FileSize(const FileHandle& file) { return os::Size(file.get()); }

std::string ReadAt(const FileHandle& file, std::uint64_t offset, std::size_t count) {
  std::string out;
  if (count == 0) return out;
  out.resize(count);
  out.resize(ReadAt(file, offset, out.data(), count));
  return out;
}

std::size_t ReadAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t count) {
  return os::ReadAt(file.get(), offset, buffer, count);
}

std::string ReadWholeFile(const std::string& path) {
  FileHandle file = OpenForReading(path);
  std::string text = ReadAt(file, 0, static_cast<std::size_t>(FileSize(file)));
  file.Close();
  return text;
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
  switch (os::KindOf(path)) {
    case os::EntryKind::Missing: return std::nullopt;
    case os::EntryKind::Other: ThrowNotRegularFile(path);
    case os::EntryKind::RegularFile: break;
  }
  // Checked again on the open file: the path may have changed in between.
  FileHandle file(os::OpenWithoutWaiting(path));
  if (os::KindOf(file.get()) != os::EntryKind::RegularFile) ThrowNotRegularFile(path);
  std::string text = ReadAt(file, 0, static_cast<std::size_t>(FileSize(file)));
  file.Close();
  return text;
}

void RequireRegularFileOrNothing(const std::string& path) {
  if (os::KindOf(path) == os::EntryKind::Other) ThrowNotRegularFile(path);
}

std::string FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path link(std::u8string(path.begin(), path.end()));
  if (!fs::is_symlink(link, ec)) return path;
  const fs::path resolved = fs::weakly_canonical(link, ec);
  if (ec) ThrowFileError(ec.value());
  const std::u8string name = resolved.u8string();
  return std::string(name.begin(), name.end());
}

FileLock::FileLock(const std::string& lockPath) : file_(os::OpenLocked(lockPath)) {}

// Closing the file releases the lock.
FileLock::~FileLock() = default;

void LockExclusive(const FileHandle& file) { os::LockExclusive(file.get()); }

// ---------------------------------------------------------------- LineReader

LineReader::LineReader(const std::string& path, LineRules rules) : file_(OpenForReading(path)), rules_(rules) {
  size_ = FileSize(file_);
  // A small file needs no megabyte of buffer; one byte more than its size
  // lets a single read reach the end.
  const std::uint64_t wanted = size_ + 1 < kMinReadBufferSize ? kMinReadBufferSize : size_ + 1;
  buffer_.resize(wanted < kReadBufferSize ? static_cast<std::size_t>(wanted) : kReadBufferSize);
  os::AdviseSequential(file_.get());
}

bool LineReader::Fill() {
  if (physicalEnd_) return false;
  // Once a line has been taken from the buffer, a view of it may still be
  // held: the read goes into the other buffer, so that view stays whole.
  if (pos_ > 0) {
    if (previous_.size() != buffer_.size()) previous_.resize(buffer_.size());
    buffer_.swap(previous_);
  }
  std::size_t n = 0;
  if (ahead_.valid()) {
    n = ahead_.get();
    buffer_.swap(aheadBuffer_);
  } else {
    n = os::Read(file_.get(), buffer_.data(), buffer_.size());
  }
  // The next buffer is read while this one is worked through. Only one read
  // is ever under way, so the file's position needs no lock.
  if (n > 0 && size_ > buffer_.size()) {
    if (aheadBuffer_.size() != buffer_.size()) aheadBuffer_.resize(buffer_.size());
    ahead_ = std::async(std::launch::async, [file = file_.get(), data = aheadBuffer_.data(),
                                             count = aheadBuffer_.size()] { return os::Read(file, data, count); });
  }
  if (n == 0) {
    physicalEnd_ = true;
    pos_ = end_ = 0;
    return false;
  }
  pos_ = 0;
  end_ = n;
  return true;
}

bool LineReader::AtEnd() {
  if (logicalEnd_) return true;
  if (pos_ == end_ && !Fill()) {
    logicalEnd_ = true;
    return true;
  }
  if (rules_ == LineRules::Text && buffer_[pos_] == '\x1a') {
    logicalEnd_ = true;
    return true;
  }
  return false;
}

std::string_view LineReader::FinishLine(const char* begin, std::size_t length, bool endedByLf) {
  if (rules_ == LineRules::Faithful) {
    if (length > 0 && begin[length - 1] == '\r') --length;
    return {begin, length};
  }
  if (endedByLf && length > 0 && begin[length - 1] == '\r') --length;
  const void* cr = std::memchr(begin, '\r', length);
  if (cr == nullptr) return {begin, length};
  // Lone CRs are not part of the text.
  cleaned_.clear();
  const char* p = begin;
  const char* stop = begin + length;
  while (p < stop) {
    const char* next = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
    if (next == nullptr) next = stop;
    cleaned_.append(p, next);
    p = next + 1;
  }
  return cleaned_;
}

// One pass finds all three, so a line of a CR LF file is scanned once.
const char* FindLineBreak(const char* p, const char* end, char stop) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i other = _mm_set1_epi8(stop);
  while (end - p >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                _mm_cmpeq_epi8(chunk, other));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != stop) ++p;
  return p;
}

namespace {

// Bit i set when p[i] is CR, LF or `stop`, for the 64 bytes at p.
std::uint64_t LineBreakBits(const char* p, char stop) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i other = _mm_set1_epi8(stop);
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                _mm_cmpeq_epi8(chunk, other));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i)
    if (p[i] == '\r' || p[i] == '\n' || p[i] == stop) bits |= std::uint64_t{1} << i;
  return bits;
#endif
}

}  // namespace

std::string_view LineReader::ReadRawLines(char stop, bool (*plain)(std::string_view line)) {
  if (rules_ != LineRules::Text) return {};
  const char* const begin = buffer_.data() + pos_;
  const char* const end = buffer_.data() + end_;
  const char* p = begin;
  // Takes the line at p when it ends at the break `brk` in CR LF and is plain.
  auto take = [&](const char* brk) {
    if (end - brk < 2 || brk[0] != '\r' || brk[1] != '\n') return false;
    if (!plain(std::string_view(p, static_cast<std::size_t>(brk - p)))) return false;
    p = brk + 2;
    return true;
  };
  // The line breaks of the buffer are found 64 bytes at a time, and the lines
  // between them are walked from one bit to the next, so a short line costs
  // no scan of its own. The last bytes of the buffer, short of a block, are
  // scanned line by line.
  const char* base = p;
  std::uint64_t breaks = end - base >= 64 ? LineBreakBits(base, stop) : 0;
  auto nextBreak = [&]() -> const char* {
    while (end - base >= 64) {
      const std::ptrdiff_t offset = p - base;
      if (offset < 64) {
        const std::uint64_t pending = offset > 0 ? breaks & (~std::uint64_t{0} << offset) : breaks;
        if (pending != 0) return base + __builtin_ctzll(pending);
      }
      base += 64;
      if (end - base >= 64) breaks = LineBreakBits(base, stop);
    }
    return FindLineBreak(p, end, stop);
  };
  while (p < end && *p != '\x1a' && take(nextBreak())) {
  }
  const std::size_t taken = static_cast<std::size_t>(p - begin);
  pos_ += taken;
  consumed_ += taken;
  return {begin, taken};
}

bool LineReader::ReadLine(std::string_view& line) {
  // The common line of a text file lies whole in the buffer and ends in
  // CR LF or LF with no other CR in it: hand out a view of the buffer.
  if (rules_ == LineRules::Text && pos_ < end_ && buffer_[pos_] != '\x1a') {
    const char* begin = buffer_.data() + pos_;
    const char* stop = buffer_.data() + end_;
    const char* brk = FindLineBreak(begin, stop, '\n');
    std::size_t skip = 0;
    if (brk < stop && *brk == '\n') {
      skip = 1;
    } else if (brk + 1 < stop && brk[0] == '\r' && brk[1] == '\n') {
      skip = 2;
    }
    if (skip != 0) {
      const std::size_t length = static_cast<std::size_t>(brk - begin);
      pos_ += length + skip;
      consumed_ += length + skip;
      line = std::string_view(begin, length);
      return true;
    }
  }
  return ReadLineSlow(line);
}

bool LineReader::ReadLineSlow(std::string_view& line) {
  if (AtEnd()) {
    line = {};
    return false;
  }
  bool spilled = false;
  for (;;) {
    const char* begin = buffer_.data() + pos_;
    std::size_t available = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(lf - begin);
      pos_ += length + 1;
      consumed_ += length + 1;
      if (!spilled) {
        line = FinishLine(begin, length, true);
      } else {
        spill_.append(begin, length);
        line = FinishLine(spill_.data(), spill_.size(), true);
      }
      return true;
    }
    if (!spilled) spill_.clear();
    spilled = true;
    spill_.append(begin, available);
    consumed_ += available;
    pos_ = end_;
    if (!Fill()) {
      line = FinishLine(spill_.data(), spill_.size(), false);
      return true;
    }
  }
}

bool LineReader::ReadLine(std::string& line) {
  std::string_view view;
  bool got = ReadLine(view);
  line.assign(view);
  return got;
}

// ---------------------------------------------------------------- OutputFile

OutputFile::OutputFile(const std::string& path, OpenMode mode)
    : file_(os::Open(path, mode == OpenMode::Append ? os::OpenFor::Appending : os::OpenFor::Replacing)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  capacity_ = kWriteBufferSize;
  written_ = wholeEnd_ = mode == OpenMode::Append ? os::Size(file_.get()) : 0;
}

OutputFile::OutputFile(FileHandle file) : file_(std::move(file)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  capacity_ = kWriteBufferSize;
  written_ = wholeEnd_ = os::Size(file_.get());
}

OutputFile::~OutputFile() {
  if (!file_.valid()) return;
  try {
    Flush();
  } catch (...) {
    // The failure that brought us here is the one the user sees.
  }
}

void OutputFile::WriteSlow(std::string_view bytes) {
  Flush();
  if (bytes.size() >= capacity_) {
    WriteThrough(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void OutputFile::MarkBoundary() {
  const std::uint64_t at = written_ + used_;
  if (at == wholeEnd_ || (!pendingMarks_.empty() && pendingMarks_.back() == at)) return;
  pendingMarks_.push_back(at);
}

void OutputFile::WriteThrough(const char* data, std::size_t size) {
  try {
    os::WriteAll(file_.get(), data, size);
  } catch (const FileError&) {
    // Whatever part reached the file ends at its present size; keep the
    // whole units of it and nothing after them.
    try {
      const std::uint64_t reached = os::Size(file_.get());
      std::uint64_t cut = wholeEnd_;
      for (std::uint64_t mark : pendingMarks_)
        if (mark <= reached) cut = mark;
      if (cut < reached) {
        os::Truncate(file_.get(), cut);
        written_ = cut;
      }
    } catch (const FileError&) {
      // The write's failure is the one to report.
    }
    wholeEnd_ = written_;
    pendingMarks_.clear();
    throw;
  }
  written_ += size;
  // Marks now on the file are whole; the last of them is the one to keep.
  auto past = std::upper_bound(pendingMarks_.begin(), pendingMarks_.end(), written_);
  if (past != pendingMarks_.begin()) wholeEnd_ = *(past - 1);
  pendingMarks_.erase(pendingMarks_.begin(), past);
}

void OutputFile::Flush() {
  if (used_ == 0) return;
  // Whatever happens, these bytes are not offered again: after a failure
  // the destructor must not write them a second time.
  const std::size_t pending = used_;
  used_ = 0;
  WriteThrough(buffer_.get(), pending);
}

void OutputFile::Sync() {
  Flush();
  os::Sync(file_.get());
}

void OutputFile::Close() {
  if (!file_.valid()) return;
  try {
    Flush();
  } catch (...) {
    FileHandle dropped = std::move(file_);
    throw;
  }
  file_.Close();
}

// ---------------------------------------------------------------- helpers

void ReplaceFileAtomically(const std::string& target, const std::string& temporaryStem,
                           const std::function<void(OutputFile&)>& produce,
                           const std::function<void(const std::string& temporary)>& beforeRename) {
  const std::string resolved = FollowLinks(target);
  switch (os::KindOf(resolved)) {
    case os::EntryKind::Missing: break;
    case os::EntryKind::Other: ThrowNotRegularFile(target);
    case os::EntryKind::RegularFile:
      // Renaming over a file needs only the folder's permission; a file the
      // user made read-only says it is not to be changed.
      if (!os::MayWrite(resolved)) ThrowAccessDenied();
      break;
  }
  std::string temporary;
  FileHandle file(os::CreateUniqueFile(std::string(FolderPart(resolved)), FileNamePart(temporaryStem), resolved,
                                       temporary));
  try {
    OutputFile out(std::move(file));
    produce(out);
    out.Sync();
    out.Close();
    if (beforeRename) beforeRename(temporary);
    os::ReplaceWith(temporary, resolved);
  } catch (...) {
    os::RemoveQuietly(temporary);
    throw;
  }
}

void RemoveAbandonedTemporaries(const std::string& target, const std::string& temporaryStem) noexcept {
  try {
    const std::string folder(FolderPart(FollowLinks(target)));
    const std::string prefix = std::string(FileNamePart(temporaryStem)) + ".";
    for (const std::string& name : os::FolderEntryNames(folder)) {
      // The unique ending that CreateUniqueFile gives
      // (six letters or digits here, eight hexadecimal digits on Windows).
      if (name.size() < prefix.size() + 6 || name.size() > prefix.size() + 8 || !name.starts_with(prefix)) continue;
      const bool unique = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
      if (unique) os::RemoveQuietly(folder + name);
    }
  } catch (...) {
    // Left for a later run.
  }
}

bool SameExistingFile(const std::string& a, const std::string& b) { return os::SameExistingFile(a, b); }

bool SameFile(const std::string& a, const std::string& b) { return a == b || SameExistingFile(a, b); }

void RefuseSameFile(const std::string& read, const std::string& written) {
  if (SameFile(read, written)) throw AppError(FormatMessage(sjis::kErrSameFile, Utf8ToSjis(written)));
}

bool FileExists(const std::string& path) { return os::Exists(path); }

}  // namespace lw
