/*
 * Lets one program per bus name receive the deep links, with the D-Bus session bus deciding which.
 * claim connects, registers an object with an Open method and asks for the name; the answer sets
 * the role. A Secondary sends its links with hand_over to the owner's Open, where on_call gives
 * them to the owner's callback. release gives back only the name; the object and connection stay
 * until Impl is destroyed. With no bus or no answer the role is Alone, and hand_over then refuses.
 */
#include "services/deeplink/single_instance.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace morvel::deeplink {
namespace {

constexpr const char* kInterfaceXml =
    "<node><interface name='app.morvel.DeepLinks'>"
    "<method name='Open'><arg type='as' name='links' direction='in'/></method>"
    "</interface></node>";
constexpr const char* kInterface = "app.morvel.DeepLinks";
constexpr const char* kObjectPath = "/app/morvel/DeepLinks";
// Has the bus refuse at once when the name is taken; otherwise a second start would wait in its
// queue and could become owner later.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;

}  // namespace

struct SingleInstance::Impl {
  GDBusConnection* connection = nullptr;
  GDBusNodeInfo* node = nullptr;
  guint registration = 0;
  std::string bus_name;
  OnLinks on_links;
  bool owned = false;

  ~Impl() {
    // Unregistering needs the connection, so that reference goes last. The checks cover a claim
    // that stopped early.
    if (registration) g_dbus_connection_unregister_object(connection, registration);
    if (node) g_dbus_node_info_unref(node);
    if (connection) g_object_unref(connection);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (g_strcmp0(method, "Open") != 0) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "unknown method");
      return;
    }
    std::vector<std::string> links;
    GVariantIter* iter = nullptr;
    const gchar* link = nullptr;
    // GDBus has checked the arguments against the interface XML, so the format fits. Each link
    // read with "&s" points into the message and is copied into the vector.
    g_variant_get(parameters, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &link)) links.emplace_back(link);
    g_variant_iter_free(iter);
    // Answered before the callback runs, so the caller's 5-second wait does not include the work
    // on the links.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    self->on_links(std::move(links));
  }
};

SingleInstance::SingleInstance(std::unique_ptr<Impl> impl, Role role) : impl_(std::move(impl)), role_(role) {}

SingleInstance::~SingleInstance() { release(); }

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& bus_name, OnLinks on_links) {
  auto impl = std::make_unique<Impl>();
  impl->bus_name = bus_name;
  impl->on_links = std::move(on_links);
  GError* error = nullptr;
  impl->connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!impl->connection) {
    std::fprintf(stderr, "deep links: no session bus, running without a single instance: %s\n",
                 error ? error->message : "unknown error");
    g_clear_error(&error);
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(impl), Role::Alone));
  }
  // The object is in place before the name is, so no call finds the owner without it.
  impl->node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  static const GDBusInterfaceVTable vtable = {&Impl::on_call, nullptr, nullptr, {}};
  // on_call gets the bare Impl pointer; moving the unique_ptr later leaves that address unchanged.
  impl->registration = g_dbus_connection_register_object(impl->connection, kObjectPath, impl->node->interfaces[0],
                                                         &vtable, impl.get(), nullptr, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(impl->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", bus_name.c_str(), kDoNotQueue),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (!reply) {
    std::fprintf(stderr, "deep links: cannot claim %s: %s\n", bus_name.c_str(), error->message);
    g_clear_error(&error);
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(impl), Role::Alone));
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  // The second value comes back when this same connection already holds the name; any other answer
  // makes this start Secondary.
  bool primary = answer == kPrimaryOwner || answer == kAlreadyOwner;
  impl->owned = primary;
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(std::move(impl), primary ? Role::Primary : Role::Secondary));
}

bool SingleInstance::hand_over(const std::vector<std::string>& links) {
  if (role_ != Role::Secondary) return false;
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  // An empty list is sent too, so the owner's callback still runs for a start without links.
  for (const auto& link : links) g_variant_builder_add(&builder, "s", link.c_str());
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(impl_->connection, impl_->bus_name.c_str(), kObjectPath, kInterface,
                                                "Open", g_variant_new("(as)", &builder), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (!reply) {
    std::fprintf(stderr, "deep links: the running program did not take the links: %s\n", error->message);
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

void SingleInstance::release() {
  if (!impl_ || !impl_->owned) return;
  // Cleared first, so the destructor's call after an explicit release does nothing.
  impl_->owned = false;
  // Waits up to 2 seconds for the bus, so once it has replied the name is free for the next start.
  GVariant* reply = g_dbus_connection_call_sync(
      impl_->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", impl_->bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

}  // namespace morvel::deeplink
