/*
 * Fills a list of texts from an XML file until one load succeeds in finding some, and draws from
 * it at random.
 */
#include "game/windows/AdviceList.h"

#include "framework/util/MTRand.h"
#include "quobel/xml/Document.h"
#include "vanto/ScopeProfiler.h"

namespace vanto::quobel_game::vor_lane {

void AdviceList::fill_from(const std::string& path)
{
    if (!advices_.empty())
        return;
    vanto::ScopeProfiler scope("SleepScreenControl::init_advises");
    quobel::xml::Document document;
    if (!document.load(path))
        return;
    const quobel::xml::NodePtr node = quobel::xml::find_node(document, "root/advises");
    if (!node)
        return;
    for (const quobel::xml::NodePtr& child : node->children())
        advices_.push_back(child->text());
}

std::u16string AdviceList::pick() const
{
    if (advices_.empty())
        return {};
    // A negative draw counts as 0, which keeps the index in range: with 5 advices a draw of 12
    // gives index 2, the third.
    const int drawn = Kivo::Rand();
    return advices_[static_cast<std::size_t>(drawn < 0 ? 0 : drawn) % advices_.size()];
}

AdviceList& AdviceList::shared()
{
    static AdviceList list;
    return list;
}

} // namespace vanto::quobel_game::vor_lane
