#pragma once
// The networks kelnode's tests edit: a small one laid out as a table, and
// one of the shape a real network has, made up for each test.

#include <cstdio>
#include <string>

namespace test_networks {

// Three nodes in a table, CR LF, with a date stamp; BINKP.NET in LF with a
// comment.
inline const char* const PRAIRIE_BBSLIST =
    "~1700000000\r\n"
    "@1     *555-555-0001  #9600 <&   \"Prairie Hub\"\r\n"
    "@2     *555-555-0002  #9600 <    \"Node Two\"\r\n"
    "@3     *555-555-0003  #9600      \"Node Three\"\r\n";
inline const char* const PRAIRIE_CONNECT =
    "@1 2=0.0 3=0.0\r\n"
    "@2 1=0.0\r\n"
    "@3 1=0.0\r\n";
inline const char* const PRAIRIE_BINKP =
    "; where the nodes are called\n"
    "@1 hub.example.net:24554\n"
    "@2 two.example.net\n"
    "@3 three.example.net:24555\n";

struct Network {
  std::string bbslist;
  std::string connect;
  std::string binkp;
};

// The hub of each leaf, and the second hub of every seventh one.
inline unsigned hub_of(unsigned leaf) {
  return 2 + leaf % 4;
}
inline unsigned second_hub_of(unsigned leaf) {
  return leaf % 7 == 0 ? 2 + (leaf + 1) % 4 : 0;
}

// The NC @1, four hubs @2 to @5 and leaves @6 to @60, each leaf on one hub
// or two; a node list in columns with headings and a stamp, most leaves
// with the placeholder phone; CR LF throughout.
inline Network sixty_nodes() {
  constexpr unsigned LAST = 60;
  Network network;
  network.bbslist = "~1700000000\r\n; The Prairie network\r\n; the NC and the hubs\r\n";
  network.binkp = "; binkp addresses of the Prairie network\r\n";
  char line[128];
  for (unsigned node = 1; node <= LAST; ++node) {
    if (node == 6) {
      network.bbslist += "; leaves\r\n";
      network.binkp += "; leaves\r\n";
    }
    const std::string phone =
        node <= 5 || node % 3 == 0 ? "555-555-" + std::to_string(1000 + node) : "000-000-0000";
    const char* flags = node == 1 ? "<&" : node <= 5 ? "<" : "";
    const std::string name = node == 1   ? "Prairie Hub"
                             : node <= 5 ? "Hub " + std::to_string(node)
                                         : "Leaf " + std::to_string(node);
    const std::string number = "@" + std::to_string(node);
    std::snprintf(line, sizeof line, "%-6s *%s  #9600 %-4s \"%s\"\r\n", number.c_str(),
                  phone.c_str(), flags, name.c_str());
    network.bbslist += line;
    network.binkp += number + " node" + std::to_string(node) + ".example.net" +
                     (node % 5 == 0 ? ":24555" : "") + "\r\n";
    std::string links;
    if (node == 1) links = " 2=0.0 3=0.0 4=0.0 5=0.0";
    if (node >= 2 && node <= 5) {
      links = " 1=0.0";
      for (unsigned leaf = 6; leaf <= LAST; ++leaf) {
        if (hub_of(leaf) == node) links += " " + std::to_string(leaf) + "=10.0";
        if (second_hub_of(leaf) == node) links += " " + std::to_string(leaf) + "=20.0";
      }
    }
    if (node > 5) {
      const unsigned first = hub_of(node);
      const unsigned second = second_hub_of(node);
      const std::string near = std::to_string(first) + "=10.0";
      const std::string far = std::to_string(second) + "=20.0";
      links = second == 0      ? " " + near
              : second < first ? " " + far + " " + near
                               : " " + near + " " + far;
    }
    network.connect += number + links + "\r\n";
  }
  network.bbslist += "; end of the list\r\n";
  return network;
}

}  // namespace test_networks
