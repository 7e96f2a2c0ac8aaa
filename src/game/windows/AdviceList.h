#pragma once

// The advices the night report draws one of: the text of every child of
// "root/advises" in the language's text file, in document order.  The
// list the reports share lives as long as the process; it is read on the
// first report that finds it empty, and again by each later report while
// the file or its node is missing.

#include <string>
#include <vector>

namespace vanto::quobel_game::vor_lane {

class AdviceList {
public:
    // Reads the file's advices when the list is empty; nothing changes
    // when the list holds some or the file or its node is missing.
    void fill_from(const std::string& path);
    const std::vector<std::u16string>& advices() const { return advices_; }
    bool empty() const { return advices_.empty(); }
    // One advice at random (the framework's generator), empty for none.
    std::u16string pick() const;

    // The reports' list.
    static AdviceList& shared();

private:
    std::vector<std::u16string> advices_;
};

} // namespace vanto::quobel_game::vor_lane
