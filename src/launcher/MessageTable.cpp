#include "launcher/MessageTable.h"

#include "launcher/ProductSettings.h"

namespace palvero {

MessageTable::MessageTable() {
  const std::string contact = std::string("Please contact ") + product::kSupportEmail + "\r\nto solve the problem.";
  texts_[0] = "OK";
  texts_[10] = "Cannot detect the operating system. " + contact;
  texts_[11] = std::string("Cannot detect the java runtime in your PC. Please download and install it\r\nfrom ") +
               product::kJavaDownloadSite + ".";
  texts_[12] = "Cannot find the windows path. " + contact;
  texts_[13] = "Cannot find the MySQL database.";
  texts_[14] = "Cannot detect the memory available on your PC. " + contact;
  texts_[15] = "Cannot find the MySQL registry key.";
  texts_[20] = "Cannot upgrade the JRE version. " + contact;
  texts_[100] =
      "You don\u00B4t have enough privileges to run application.\r\n"
      "Please contact your system administrator.";
}

std::string MessageTable::Lookup(int32_t code) const {
  if (code < 0 || code >= kSize) return {};
  return texts_[static_cast<size_t>(code)];
}

}  // namespace palvero
