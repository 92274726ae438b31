#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/input_encoding.h"
#include "platform/name_field.h"
#include "platform/posix_terminal.h"
#include "platform/text_start.h"

namespace vls {

namespace {

constexpr std::size_t kInputBuffer = 64 * 1024;
constexpr u16 kFirstHandle = 5;  // handles 0-4 are the standard devices

bool is_directory(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// The path under dir that holds name: the exact name first, then any entry
// whose name differs only in letter case. Directories do not count.
bool find_in_dir(const std::string& dir, const char* name, std::string& path) {
    std::string exact = dir + "/" + name;
    struct stat st;
    if (stat(exact.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        path = exact;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name) != 0) continue;
        std::string p = dir + "/" + e->d_name;
        if (stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            path = p;
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// An identity of a file that changes when the file is replaced or written:
// device, file number, size and both change times. File times are coarse
// (a clock tick), so a file changed in the last two seconds could be written
// again without its times moving: it gets no identity and is read in full.
bool stamp_of(const struct stat& st, std::uint64_t& out) {
    timespec now;
    if (!S_ISREG(st.st_mode) || clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    if (now.tv_sec - st.st_mtim.tv_sec < 2 || now.tv_sec - st.st_ctim.tv_sec < 2) return false;
    const std::uint64_t parts[] = {static_cast<std::uint64_t>(st.st_dev),
                                   static_cast<std::uint64_t>(st.st_ino),
                                   static_cast<std::uint64_t>(st.st_size),
                                   static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                   static_cast<std::uint64_t>(st.st_mtim.tv_nsec),
                                   static_cast<std::uint64_t>(st.st_ctim.tv_sec),
                                   static_cast<std::uint64_t>(st.st_ctim.tv_nsec)};
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the parts
    for (std::uint64_t v : parts)
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    out = h;
    return true;
}

}  // namespace

// An open file read through a buffer of its own, so that reading one byte
// per call costs no system call. A text file in another character set is
// converted to code page 437 a chunk at a time; positions then count
// converted bytes.
class PosixFiles::InputFile {
  public:
    // `encoding` empty: the bytes as they are; `start`: the commands put at
    // the top of the text.
    // `told`: called once the decoder's "auto" has chosen a set.
    InputFile(int fd, const std::string& encoding, const CodePage& code_page,
              const std::string& start, bool input,
              std::function<void(const std::string&)> told = {})
        : fd_(fd), input_(input), buf_(new u8[kInputBuffer]), told_(std::move(told)) {
        if (!encoding.empty()) decoder_ = std::make_unique<InputDecoder>(encoding, code_page);
        if (!start.empty()) start_ = std::make_unique<TextStart>(start);
        struct stat st;
        may_block_ = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    }
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool close() {
        if (fd_ < 0) return false;
        int r = ::close(fd_);
        fd_ = -1;
        return r == 0;
    }
    bool is_open() const { return fd_ >= 0; }
    bool is_input() const { return input_; }
    // A further byte would have to wait for input (a pipe or terminal
    // with nothing read ahead).
    bool would_wait() const {
        return may_block_ && (decoder_ ? out_at_ == out_.size() : at_ == len_);
    }

    bool stamp(std::uint64_t& out) const {
        struct stat st;
        return fstat(fd_, &st) == 0 && stamp_of(st, out);
    }

    // The next byte: 1 and b, 0 at the end, -1 on a read error.
    int next(u8& b) {
        if (!decoder_) {
            int r = next_raw(b);
            if (r == 1) ++pos_;
            return r;
        }
        while (out_at_ == out_.size()) {
            if (ended_) return 0;
            out_.clear();
            out_at_ = 0;
            int r = fill();
            if (r < 0) return r;
            std::vector<u8>& converted = start_ ? stage_ : out_;
            converted.clear();
            if (r == 0) {
                decoder_->finish(converted);
                ended_ = true;
            } else {
                decoder_->feed(buf_.get(), len_, converted);
                at_ = len_;
            }
            if (told_ && !decoder_->chosen().empty()) {
                told_(decoder_->chosen());
                told_ = nullptr;
            }
            if (start_) {
                start_->feed(stage_.data(), stage_.size(), out_);
                if (ended_) start_->finish(out_);
            }
        }
        b = out_[out_at_++];
        ++pos_;
        return 1;
    }

    // Up to n of the bytes already read ahead (none is read now); how many.
    std::size_t take_ahead(u8* out, std::size_t n) {
        const u8* from = decoder_ ? out_.data() + out_at_ : buf_.get() + at_;
        const std::size_t have = decoder_ ? out_.size() - out_at_ : len_ - at_;
        if (n > have) n = have;
        if (n == 0) return 0;
        std::memcpy(out, from, n);
        (decoder_ ? out_at_ : at_) += n;
        pos_ += n;
        return n;
    }

    std::uint64_t position() const { return pos_; }
    // The error number of a failed read, or 0.
    int error() const { return error_; }

    // Moves to byte pos of the (converted) stream.
    bool seek(std::uint64_t pos) {
        if (pos == pos_) return true;
        if (pos < pos_ || !decoder_) {
            off_t to = decoder_ ? 0 : static_cast<off_t>(pos);
            if (lseek(fd_, to, SEEK_SET) < 0) return false;
            at_ = len_ = out_at_ = 0;
            out_.clear();
            ended_ = false;
            if (decoder_) decoder_->reset();
            if (start_) start_->reset();
            pos_ = static_cast<std::uint64_t>(to);
        }
        u8 b;
        while (pos_ < pos)
            if (next(b) != 1) return false;
        return true;
    }

  private:
    int next_raw(u8& b) {
        if (at_ == len_) {
            int r = fill();
            if (r <= 0) return r;
        }
        b = buf_[at_++];
        return 1;
    }

    // Reads the next chunk into buf_: 1, 0 at the end, -1 on a read error.
    int fill() {
        if (error_ != 0) return -1;
        ssize_t n;
        // A signal that asks the run to end ends a read that waits for
        // more input (a pipe): the input ends there. A failed read is an
        // error, kept for the message.
        do {
            if (may_block_ && !wait_for_input(fd_)) return 0;
            n = ::read(fd_, buf_.get(), kInputBuffer);
        } while (n < 0 && errno == EINTR && !interrupt_pending());
        if (n < 0 && errno == EINTR) return 0;
        if (n < 0) error_ = errno;
        if (n <= 0) return n == 0 ? 0 : -1;
        at_ = 0;
        len_ = static_cast<std::size_t>(n);
        return 1;
    }

    int fd_;
    bool input_;             // the input file, not a font
    bool may_block_ = true;  // not a regular file: a read can wait for input
    std::unique_ptr<u8[]> buf_;
    std::size_t at_ = 0, len_ = 0;
    std::unique_ptr<InputDecoder> decoder_;
    std::unique_ptr<TextStart> start_;
    std::function<void(const std::string&)> told_;
    std::vector<u8> stage_;  // the converted chunk, before start_
    std::vector<u8> out_;    // the converted chunk
    std::size_t out_at_ = 0;
    bool ended_ = false;  // the decoder has given its last bytes
    std::uint64_t pos_ = 0;
    int error_ = 0;
};

PosixFiles::PosixFiles(std::vector<std::string> font_dirs, std::string input_name, int in_fd,
                       std::string encoding, std::string text_start, const CodePage& code_page)
    : font_dirs_(std::move(font_dirs)),
      input_name_(std::move(input_name)),
      in_fd_(in_fd),
      encoding_(std::move(encoding)),
      text_start_(std::move(text_start)),
      code_page_(code_page) {}

PosixFiles::~PosixFiles() = default;

// Opens path into a free slot; -1 when it cannot be opened or is a folder.
// For the input file "-" is standard input, a failure is kept with the
// system's reason, and an open that a signal breaks off (a FIFO that no
// one writes to) gives an input that ends at once: the run then ends as
// after a Ctrl-C while reading.
int PosixFiles::open_file(const std::string& path, bool input) {
    int fd;
    if (input && path == "-") {
        fd = fcntl(in_fd_, F_DUPFD_CLOEXEC, 0);
    } else {
        while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR &&
               !interrupt_pending()) {
        }
        if (fd < 0 && errno == EINTR) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    if (fd >= 0 && is_directory(fd)) {
        ::close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0) {
        if (input)
            input_error_ = (path == "-" ? "standard input" : path) + ": " + std::strerror(errno);
        return -1;
    }
    std::size_t slot = 0;
    while (slot < files_.size() && files_[slot] && files_[slot]->is_open()) ++slot;
    // Text in the target code page without job options, and the font
    // files, are read as they are.
    const bool convert =
        input && (!is_code_page_encoding(encoding_, code_page_) || !text_start_.empty());
    std::function<void(const std::string&)> told;
    if (input && auto_told_ && !auto_choice_told_)
        told = [this](const std::string& chosen) {
            auto_choice_told_ = true;
            if (chosen != "UTF-8") auto_told_(chosen);
        };
    auto f =
        std::make_unique<InputFile>(fd, convert ? encoding_ : std::string(), code_page_,
                                    input ? text_start_ : std::string(), input, std::move(told));
    if (input) input_path_ = path;
    if (slot == files_.size())
        files_.push_back(std::move(f));
    else
        files_[slot] = std::move(f);
    return static_cast<int>(slot);
}

PosixFiles::InputFile* PosixFiles::file(std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= files_.size()) return nullptr;
    InputFile* f = files_[static_cast<std::size_t>(slot)].get();
    return f != nullptr && f->is_open() ? f : nullptr;
}

// The name field names a file in the current directory; other files than
// the input (the font files) are also looked for in the font folders. The
// first place that holds the name is used, whether or not it opens.
u8 PosixFiles::fcb_open(Fcb& fcb) {
    char buf[13];
    std::string_view name = field_file_name(fcb.field, buf);
    if (fcb.input_file && input_name_ == "-") return fcb_opened(fcb, open_file("-", true));
    if (name.empty() || name.find('/') != std::string_view::npos) return 0xFF;
    std::vector<std::string> dirs{"."};
    if (!fcb.input_file) {
        dirs.insert(dirs.end(), font_dirs_.begin(), font_dirs_.end());
        // The fonts of another code page are the set in the folder cpN of
        // each of these: a code page 437 font beside it draws other letters.
        if (code_page_.number != 437)
            for (std::string& dir : dirs) dir += "/cp" + std::to_string(code_page_.number);
    }
    for (const std::string& dir : dirs) {
        std::string path;
        if (!find_in_dir(dir, buf, path)) continue;
        if (!fcb.input_file) found_.insert_or_assign(std::string(name), path);
        return fcb_opened(fcb, open_file(path, fcb.input_file));
    }
    if (fcb.input_file) input_error_ = std::string(name) + ": " + std::strerror(ENOENT);
    return 0xFF;
}

u8 PosixFiles::fcb_opened(Fcb& fcb, int slot) {
    if (slot < 0) return 0xFF;
    fcb.file = slot;
    fcb.current_block = 0;
    fcb.current_record = 0;
    fcb.record_size = 128;
    return 0;
}

// A failed read of the input is kept with the system's reason.
void PosixFiles::note_read_error(const InputFile& f) {
    if (f.error() != 0 && f.is_input() && input_error_.empty())
        input_error_ =
            (input_path_ == "-" ? "standard input" : input_path_) + ": " + std::strerror(f.error());
}

bool PosixFiles::fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) {
    InputFile* f = file(fcb.file);
    return f != nullptr && f->stamp(stamp);
}

// One stat of the path the name was last found at. A file put later into a
// folder searched before that one is seen at the next fcb_open of the name.
bool PosixFiles::fcb_name_stamp(const Fcb& fcb, std::uint64_t& stamp) {
    char buf[13];
    auto it = found_.find(field_file_name(fcb.field, buf));
    struct stat st;
    return it != found_.end() && stat(it->second.c_str(), &st) == 0 && stamp_of(st, stamp);
}

u8 PosixFiles::fcb_close(Fcb& fcb) {
    InputFile* f = file(fcb.file);
    if (f == nullptr) return 0xFF;
    fcb.file = -1;
    return f->close() ? 0 : 0xFF;
}

// One record at the FCB's position into the transfer area; a partial last
// record is padded with zeros. Never writes past the area's room.
u8 PosixFiles::fcb_read_sequential(Fcb& fcb) {
    InputFile* f = file(fcb.file);
    if (f == nullptr || dta_ == nullptr) return kFcbReadEof;
    std::size_t size = fcb.record_size == 0 ? 128 : fcb.record_size;
    // The record fields hold 23 bits of record number. While they go on
    // from where the last read ended, the file's own 64-bit position is
    // used, so a file of more records than they can count is read to its
    // end instead of wrapping around to its start.
    std::uint64_t record = std::uint64_t{fcb.current_block} * 128 + fcb.current_record;
    std::uint64_t at = f->position();
    constexpr std::uint64_t kRecordCount = std::uint64_t{1} << 23;
    if (at % size != 0 || at / size % kRecordCount != record) at = record * size;
    if (!f->seek(at)) return kFcbReadEof;
    std::size_t got = 0;
    for (u8 b; got < size && f->next(b) == 1; ++got)
        if (got < dta_room_) dta_[got] = b;
    note_read_error(*f);
    if (got == 0) return kFcbReadEof;
    for (std::size_t i = got; i < size && i < dta_room_; ++i) dta_[i] = 0;
    if (++fcb.current_record == 128) {
        fcb.current_record = 0;
        ++fcb.current_block;
    }
    return got == size ? kFcbReadOk : kFcbReadPartial;
}

bool PosixFiles::handle_open(const u8* name, u16& handle) {
    const char* path = reinterpret_cast<const char*>(name);
    if (*path == 0) return false;
    int slot = open_file(path, true);
    if (slot < 0) return false;
    handle = static_cast<u16>(kFirstHandle + slot);
    return true;
}

bool PosixFiles::handle_close(u16 handle) {
    InputFile* f = file(static_cast<std::int32_t>(handle) - kFirstHandle);
    return f != nullptr && f->close();
}

bool PosixFiles::handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) {
    bytes_read = 0;
    InputFile* f = file(static_cast<std::int32_t>(handle) - kFirstHandle);
    if (f == nullptr) return false;
    for (u8 b; bytes_read < count;) {
        bytes_read =
            static_cast<u16>(bytes_read + f->take_ahead(buffer + bytes_read, count - bytes_read));
        if (bytes_read == count || (bytes_read > 0 && f->would_wait())) break;
        int r = f->next(b);
        if (r < 0) {
            note_read_error(*f);
            return bytes_read > 0;
        }
        if (r == 0) break;
        buffer[bytes_read++] = b;
        // Like a read of the system: what has arrived, without waiting for
        // the rest.
        if (f->would_wait()) break;
    }
    return true;
}

}  // namespace vls
