// The factories of the saved test classes, registered as the program's are:
// by static objects under their run-time type names.
#include "StreamFixtures.h"

namespace stream_fixtures {

vanto::Factory<Leaf> leaf_factory;
vanto::Factory<Greedy> greedy_factory;
vanto::Factory<RefNode> ref_node_factory;
vanto::Factory<Node> node_factory;

} // namespace stream_fixtures
