/*
 * Wires the dispatch endpoints to DispatchService member functions. GET endpoints pass the
 * signed-in user and the query parameters, and POST endpoints pass the user and the raw body. Each
 * handler's result goes through answer: a success envelope, a PilotError as a localised 422, and
 * any other exception handled by Api::guard.
 */
#include "dispatch_routes.hpp"

#include "http_server.hpp"
#include "messages.hpp"

namespace vireo::dispatch {

using nlohmann::json;
using service::ApiReply;

namespace {

// Runs `work`, answering its `data` in a success envelope, a PilotError as 422 in the
// request's language, anything else as Api::guard does.
ApiReply answer(const http::Request& req, const std::function<json()>& work) {
  return service::Api::guard([&] {
    try {
      return ApiReply{200, service::envelope(0, "success", work())};
    } catch (const PilotError& e) {
      // The message is localised from the Accept-Language header, and the error's details become
      // the envelope's data.
      return ApiReply{422, service::envelope(422, e.localised(languageOf(req.get_header_value("Accept-Language"))), e.details())};
    }
  });
}

}  // namespace

void registerRoutes(http::Router& router, DispatchService& service, UserOf userOf) {
  const std::string p = "/vireo-api/dispatch";
  using Query = service::Query;
  using GetHandler = json (DispatchService::*)(std::int64_t, const Query&);
  using PostHandler = json (DispatchService::*)(std::int64_t, std::string_view);

  const auto get = [&](const std::string& path, GetHandler handler) {
    // userOf and the handler pointer are captured by value because the route outlives
    // registerRoutes; `service` is captured by reference and must outlive the router.
    router.Get(p + path, [&service, userOf, handler](const http::Request& req, http::Response& res) {
      service::sendReply(res, answer(req, [&] {
        // Resolving the user inside answer means its 401 ApiError is caught by Api::guard and sent
        // as a reply.
        const std::int64_t user = userOf(req);
        return (service.*handler)(user, Query(req.params.begin(), req.params.end()));
      }));
    });
  };
  // POST routes default to Work::Inline; route planning, OFP calculation and the SimBrief import
  // are registered with Work::Pool instead.
  const auto post = [&](const std::string& path, PostHandler handler, http::Work work = http::Work::Inline) {
    router.Post(p + path, [&service, userOf, handler](const http::Request& req, http::Response& res) {
      service::sendReply(res, answer(req, [&] {
        const std::int64_t user = userOf(req);
        return (service.*handler)(user, req.body);
      }));
    }, work);
  };

  get("/flight/list", &DispatchService::flightList);
  get("/flight/detail", &DispatchService::flightDetail);
  post("/flight/save", &DispatchService::flightSave);
  post("/flight/update", &DispatchService::flightUpdate);
  post("/flight/delete", &DispatchService::flightDelete);
  post("/flight/status", &DispatchService::flightStatus);
  post("/flight/update-procedures", &DispatchService::flightProcedures);
  post("/flight/template/create", &DispatchService::templateCreate);
  // Template listing takes no query, so it does not match GetHandler and is registered directly.
  router.Get(p + "/flight/template/list", [&service, userOf](const http::Request& req, http::Response& res) {
    service::sendReply(res, answer(req, [&] { return service.templateList(userOf(req)); }));
  });
  get("/flight/template/detail", &DispatchService::templateDetail);
  post("/flight/template/update", &DispatchService::templateUpdate);
  post("/flight/template/delete", &DispatchService::templateDelete);
  post("/route/parse", &DispatchService::routeParse);
  post("/route/plan", &DispatchService::routePlan, http::Work::Pool);
  post("/ofp/calculate", &DispatchService::ofpCalculate, http::Work::Pool);
  post("/simbrief/import-by-userid", &DispatchService::simbriefImport, http::Work::Pool);
}

}  // namespace vireo::dispatch
