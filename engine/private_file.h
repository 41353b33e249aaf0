#pragma once
// A place in the temporary folder that only the current user can open: a folder of its own
// whose access list (inherited by what is made in it) names the user alone. A registry
// export lies there in clear for the moment it takes to encrypt or import it.
#include <string>

namespace bv {

// The access list of such a folder, as SDDL text: full access for the user alone, passed on
// to files and folders made inside, nothing inherited from above. Empty when the user's
// account cannot be read.
std::string PrivateFolderSddl();

class PrivateTempFile {
public:
    // Makes the folder; ok() false (with `why`) when it cannot be made.
    explicit PrivateTempFile(const std::string& fileName);
    // Overwrites the file with zeros, removes it and the folder.
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    bool ok() const { return !folder_.empty(); }
    const std::string& path() const { return path_; }  // the file inside (not made yet)
    const std::string& why() const { return why_; }

private:
    std::string folder_, path_, why_;
};

}  // namespace bv
