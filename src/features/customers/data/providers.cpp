/*
 * Wires the customer data together: the backend decides which repository is made, the repository's
 * watchAll() feeds the live list, and single customers are looked up in that list. A lookup by id
 * therefore sends no request of its own.
 */
#include "features/customers/data/providers.h"

#include "features/customers/data/local_customers_repository.h"
#include "features/customers/data/supabase_customers_repository.h"

const state::Provider<std::shared_ptr<CustomersRepository>> customersRepositoryProvider =
    state::provider<std::shared_ptr<CustomersRepository>>(
        "customersRepositoryProvider",
        [](state::Ref& ref) -> std::shared_ptr<CustomersRepository> {
            // Both branches fill the same interface pointer, so users of the provider don't depend
            // on the backend; the Supabase client is asked for only when the backend is hosted.
            std::shared_ptr<CustomersRepository> repo;
            if (isHosted(ref.watch(backendProvider)))
                repo = std::make_shared<SupabaseCustomersRepository>(ref.watch(supabaseClientProvider));
            else
                repo = std::make_shared<LocalCustomersRepository>();
            // The callback holds its own shared_ptr, which keeps the repository alive until
            // dispose() has run on it.
            ref.onDispose([repo] { repo->dispose(); });
            return repo;
        },
        state::keepAlive);

const state::StreamProvider<QList<Customer>> customersProvider =
    state::streamProvider<QList<Customer>>(
        "customersProvider", [](state::Ref& ref) { return ref.watch(customersRepositoryProvider)->watchAll(); });

const state::ProviderFamily<std::optional<Customer>, std::optional<QString>> customerByIdProvider =
    state::providerFamily<std::optional<Customer>, std::optional<QString>>(
        "customerByIdProvider", [](state::Ref& ref, const std::optional<QString>& id) -> std::optional<Customer> {
            if (!id) return std::nullopt;
            // A list without a value counts as empty, so the lookup yields no customer instead of
            // failing.
            for (const Customer& customer : ref.watch(customersProvider).valueOr({}))
                if (customer.id == *id) return customer;
            return std::nullopt;
        });
